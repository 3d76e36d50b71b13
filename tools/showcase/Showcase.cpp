// Puts the game into one of its screens and saves what the window shows, for
// the README's pictures. It runs the game's own code in a real window: a
// scripted keyboard plays it, and test-side shortcuts only skip ahead (to a
// later wave, to the boss, to the ending) where a blind script could not get.
//
// Usage: quillmarsh_showcase SCENE OUT.png   (SCENE: title, arena, boss, gameover, victory)
#include "Assets.h"
#include "Boss.h"
#include "FakeDevices.h"
#include "Game.h"
#include "Player.h"
#include "Random.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/Window/Event.hpp>
#include <SFML/Window/Keyboard.hpp>

#include <cstdio>
#include <functional>
#include <string>

namespace {

const int kKeys[5] = {sf::Keyboard::Left, sf::Keyboard::Down, sf::Keyboard::Right, sf::Keyboard::Up,
                      sf::Keyboard::Space};
enum Control { Left, Down, Right, Jump, Shoot };

class Show {
public:
    Show() : window(sf::VideoMode(800, 600, 32), "Quillmarsh") {
        window.setFramerateLimit(0);
        Assets::loadAll();
        game = new Game;
        game->input.devices = &keys;
    }
    ~Show() {
        Assets::unloadAll();
        delete game;
    }

    /// Runs `frames` frames of the real loop; `script` sets the keys before each update.
    void play(int frames, const std::function<void(int)>& script = {}) {
        for (int f = 0; f < frames; ++f) {
            sf::Event event;
            while (window.pollEvent(event)) {
            }
            if (script) script(f);
            game->update();
            window.clear(sf::Color(222, 238, 214, 255));
            game->draw(window);
            window.display();
        }
    }

    void hold(Control c) { keys.press(kKeys[c]); }
    void release(Control c) { keys.release(kKeys[c]); }

    /// Chooses the keyboard and binds the five controls by holding each key.
    void bindControls(int upToControl = 5) {
        play(40, [&](int) { keys.press(kKeys[0]); });
        for (int c = 0; c < upToControl; ++c) {
            play(2, [&](int) { keys.releaseAll(); });
            play(c == upToControl - 1 && upToControl < 5 ? 22 : 41, [&](int) { keys.press(kKeys[c]); });
        }
    }

    /// Drops in, walks onto the pedestal and takes the projectile: the run starts.
    void takeProjectile() {
        play(110, [&](int) { keys.releaseAll(); });
        // The ball sits above the pedestal, out of reach of a walk: jump for it.
        const float pedestalX = 197;
        for (int f = 0; f < 400 && !game->runStarted; ++f) {
            play(1, [&](int) {
                keys.releaseAll();
                if (game->player->x < pedestalX - 1) hold(Right);
                else if (game->player->x > pedestalX + 1) hold(Left);
                else if (f % 20 < 10) hold(Jump);
            });
        }
        keys.releaseAll();
    }

    /// Skips the countdown to `wave` and lets its script run for `frames`.
    void skipToWave(int wave, int frames, bool throwing) {
        game->waveIndex = wave;
        game->waveCountdown = 0;
        game->waveFrame = 0;
        game->musicFadeIn = 0;
        play(frames, [&](int f) {
            game->player->health = 5;  // stays alive for the picture
            keys.releaseAll();
            if (!throwing) return;
            if (f % 90 < 20) hold(Shoot);
            if (f % 160 < 40) hold(Left); else if (f % 160 < 80) hold(Right);
        });
    }

    void save(const std::string& path) {
        sf::Texture shot;
        shot.create(window.getSize().x, window.getSize().y);
        shot.update(window);
        shot.copyToImage().saveToFile(path);
    }

    sf::RenderWindow window;
    FakeDevices keys;
    Game* game;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s title|arena|boss|gameover|victory OUT.png\n", argv[0]);
        return 2;
    }
    const std::string scene = argv[1];
    Random::seed(7);
    Show show;

    if (scene == "title") {
        show.bindControls(3);
    } else if (scene == "arena") {
        show.bindControls();
        show.takeProjectile();
        show.skipToWave(7, 420, true);
    } else if (scene == "boss") {
        show.bindControls();
        show.takeProjectile();
        show.skipToWave(9, 400, true);
    } else if (scene == "gameover") {
        show.bindControls();
        show.takeProjectile();
        show.skipToWave(2, 300, false);
        for (int i = 0; i < 5; ++i) {
            show.game->player->invulnerableTimer = 0;
            show.game->player->hurt();
        }
        show.play(150);
    } else if (scene == "victory") {
        show.bindControls();
        show.takeProjectile();
        show.game->runClock = 60 * 287 + 12;
        show.game->player->health = 6;
        show.game->bossDefeated = true;
        show.game->endingActive = true;
        show.play(52 + 152 + 230);
    } else {
        std::fprintf(stderr, "unknown scene %s\n", scene.c_str());
        return 2;
    }
    show.save(argv[2]);
    return 0;
}
