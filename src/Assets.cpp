/*
 * Gives sprites a texture to bind to, whatever name they ask for, through one shared blank that is
 * made on first use.
 */
#include "Assets.h"

#include <SFML/Graphics/Texture.hpp>

// TODO(foundation): registries, loading, playback.
namespace Assets {
bool loadTexture(const std::string&) { return false; }
bool loadFont(const std::string&) { return false; }
bool loadSoundBuffer(const std::string&) { return false; }
bool loadMusic(const std::string&) { return false; }
void loadAll() {}
void unloadAll() {}
sf::Texture* getTexture(const std::string&) { return nullptr; }
const sf::Texture& textureOrBlank(const std::string&) {
    // Held by pointer and not deleted, because sf::Sprite keeps the address of its texture rather
    // than a copy. The reference returned here therefore stays valid for sprites that live until
    // the program ends.
    static sf::Texture* blank = nullptr;
    if (!blank) {
        blank = new sf::Texture;
        blank->create(1, 1);
    }
    return *blank;
}
sf::Font* getDefaultFont() { return nullptr; }
void unloadTexture(const std::string&) {}
void unloadFont(const std::string&) {}
void unloadMusic(const std::string&) {}
void playSound(const std::string&) {}
sf::Music* findMusic(const std::string&) { return nullptr; }
void playMusic(const std::string&) {}
void stopMusic(const std::string&) {}
void setMusicVolume(const std::string&, float) {}
void setCurrentMusicVolume(float) {}
void toggleMute() {}
bool isMuted() { return false; }
std::size_t soundPoolSize() { return 0; }
sf::Music* currentMusic() { return nullptr; }
}  // namespace Assets
