/*
 * Turns one pass of the game into a PNG on disk. A live pass goes through take(), which draws the
 * game into an off-screen texture and that texture into the window; a held pass goes through
 * takeHeld(), which samples an existing picture of the window instead. Both end in saveAndSay(),
 * where save() writes a temporary file, checks it and moves it to a free name. The picture's size
 * comes from scaleFor(), a whole multiple of 400x300.
 */
#include "Screenshot.h"

#include "Console.h"
#include "Game.h"
#include "GameWindow.h"
#include "Platform.h"
#include "UserFiles.h"
#include "WindowMessage.h"

#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/View.hpp>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

const unsigned kWidth = 400, kHeight = 300;

// The window library's image writer reports no failed write: a picture cut
// short, by a full disk for one, is told by its missing last chunk, IEND.
bool writtenWhole(const std::string& path) {
    static const unsigned char end[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    const int fd = Platform::openToRead(path);
    if (fd < 0) return false;
    unsigned char last[12];
    // The seek fails on a file shorter than 12 bytes, and the && chain then skips the read. The
    // flush comes last, so a file with a wrong ending is not flushed, and a flush that fails
    // counts as a picture not whole.
    const bool whole = ::lseek(fd, -12, SEEK_END) >= 0 && ::read(fd, last, sizeof last) == 12 &&
                       std::memcmp(last, end, sizeof end) == 0 && Platform::flush(fd);
    ::close(fd);
    return whole;
}

}  // namespace

// Into the pictures folder, with one line that says where, or why not.
void Screenshot::saveAndSay(const sf::Image& image, WindowMessage& message) {
    std::string error;
    const std::string path = save(image, UserFiles::picturesFolder(), std::time(nullptr), error);
    // An empty path is save()'s sign of failure, and `error` is read only then.
    if (path.empty())
        message.error("Screenshot not saved: " + error);
    else
        message.result("Screenshot saved: " + Platform::shownPath(path));
}

bool Screenshot::take(GameWindow& screen, Game& game, WindowMessage& message) {
    const unsigned scale = scaleFor(screen.renderWindow().getSize(), screen.pictureViewport());
    Screenshot screenshot;
    if (!screenshot.make(scale)) {
        message.error("Screenshot not saved: cannot make a picture of " + std::to_string(kWidth * scale) + "x" +
                      std::to_string(kHeight * scale) + " pixels");
        return false;
    }
    // Drawn before saving, so the window shows the pass even if the file cannot be written. True
    // therefore means drawn, not saved.
    screenshot.drawPass(screen, game);
    saveAndSay(screenshot.image(), message);
    return true;
}

void Screenshot::takeHeld(const sf::Image& window, const sf::FloatRect& viewport, WindowMessage& message) {
    saveAndSay(pictureOf(window, viewport), message);
}

sf::Image Screenshot::pictureOf(const sf::Image& window, const sf::FloatRect& viewport) {
    const sf::Vector2u size = window.getSize();
    const unsigned scale = scaleFor(size, viewport);
    const double left = viewport.left * size.x, top = viewport.top * size.y;
    const double width = viewport.width * size.x, height = viewport.height * size.y;
    sf::Image picture;
    picture.create(kWidth * scale, kHeight * scale);
    for (unsigned y = 0; y < kHeight * scale; ++y) {
        for (unsigned x = 0; x < kWidth * scale; ++x) {
            // The 0.5 samples at the middle of each picture pixel. For a window 1280 wide, filled
            // by the game at scale 3, x = 0 reads column 0 (0.53) and x = 1199 reads column 1279
            // (1279.47).
            const auto sx = static_cast<unsigned>(left + (x + 0.5) * width / (kWidth * scale));
            const auto sy = static_cast<unsigned>(top + (y + 0.5) * height / (kHeight * scale));
            // getPixel() does not check its bounds, so the clamp keeps a rounded-up viewport from
            // reading past the last column or row.
            picture.setPixel(x, y, window.getPixel(std::min(sx, size.x - 1), std::min(sy, size.y - 1)));
        }
    }
    return picture;
}

bool Screenshot::make(unsigned scale) {
    // drawPass() and image() need this to have succeeded; take() stops when it is false.
    return shot.create(kWidth * scale, kHeight * scale);
}

void Screenshot::drawPass(GameWindow& screen, Game& game) {
    shot.clear(GameWindow::paper);
    // The shot holds the game's picture and no bars, so the game's view fills it for this one
    // draw. The window's viewport is put back below.
    game.view.setViewport(sf::FloatRect(0, 0, 1, 1));
    game.draw(shot);
    // Must come before the texture is read, by the sprite below or by image(): it is what brings
    // the texture up to date with the drawing.
    shot.display();
    const sf::FloatRect viewport = screen.pictureViewport();
    game.view.setViewport(viewport);
    const sf::Vector2f size(shot.getSize());
    // One unit of this view is one shot pixel, and the viewport stretches the whole shot over the
    // game's area of the window.
    sf::View whole(sf::FloatRect(0, 0, size.x, size.y));
    whole.setViewport(viewport);
    sf::RenderWindow& window = screen.renderWindow();
    window.setView(whole);
    window.draw(sf::Sprite(shot.getTexture()));
}

sf::Image Screenshot::image() const {
    return shot.getTexture().copyToImage();
}

unsigned Screenshot::scaleFor(sf::Vector2u window, const sf::FloatRect& viewport) {
    // Rounded, not cut: a float viewport can give 1199.99 for 1200, and cutting that to 1199 would
    // drop the scale from 3 to 2.
    const auto width = static_cast<unsigned>(std::lround(viewport.width * window.x));
    const auto height = static_cast<unsigned>(std::lround(viewport.height * window.y));
    // The smaller side decides: 1280x960 gives min(3, 3) = 3, 1280x700 gives min(3, 2) = 2, and
    // 300x225 gives 0, raised to 1.
    return std::max(1u, std::min(width / kWidth, height / kHeight));
}

std::string Screenshot::nameAt(std::time_t when) {
    std::tm local{};
    char name[64];
    if (!Platform::localTime(when, local) ||
        std::strftime(name, sizeof name, "%Y-%m-%d_%H-%M-%S", &local) == 0)
        return "screenshot";
    return name;
}

// Written beside its final name, then moved to it without replacing a file
// that took the name meanwhile.
std::string Screenshot::save(const sf::Image& image, const std::string& folder, std::time_t when,
                             std::string& error) {
    if (!UserFiles::makeFolders(folder, error)) return "";
    const std::string base = folder + "/" + nameAt(when);
    std::string temporary;
    // The temporary name ends in .png as well, because saveToFile() chooses the format by the
    // extension.
    const int fd = UserFiles::makeTemporary(base + ".png", temporary, ".png");
    if (fd < 0) {
        error = "cannot write in " + Platform::shownPath(folder) + ": " + std::strerror(errno);
        return "";
    }
    Platform::readableByAll(fd);
    ::close(fd);
    if (!image.saveToFile(temporary) || !writtenWhole(temporary)) {
        error = "cannot write the picture whole in " + Platform::shownPath(folder) + " (is the disk full?)";
        Platform::remove(temporary);
        return "";
    }
    std::string path, why = "no free name for the picture in " + Platform::shownPath(folder);
    // A name found unused can be taken before the move. EEXIST says that happened, and the next
    // round looks for another name; a different error ends the loop with its own reason.
    for (int attempt = 0; attempt < 100 && path.empty(); ++attempt) {
        const std::string candidate = UserFiles::unusedPath(base, ".png");
        if (Platform::moveWithoutReplacing(temporary, candidate)) {
            path = candidate;
        } else if (errno != EEXIST) {
            why = "cannot name the picture " + Platform::shownPath(candidate) + ": " + std::strerror(errno);
            break;
        }
    }
    if (path.empty()) {
        Platform::remove(temporary);
        error = why;
        return "";
    }
    UserFiles::flushFolderOf(path);
    return path;
}
