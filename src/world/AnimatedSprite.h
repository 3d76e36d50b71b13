#pragma once

#include "Assets.h"

#include <SFML/Graphics/RenderStates.hpp>
#include <SFML/Graphics/Sprite.hpp>

#include <utility>

namespace sf {
class RenderTarget;
class Texture;
}  // namespace sf

// A sprite that shows one cell of a sheet at a time. Cells are laid out left to
// right, then top to bottom. The owner calls animate() once per game frame; a
// cell stays for ticksPerFrame + 1 calls. Drawn positions snap to whole pixels.
// The cells come from the sheet's size alone: a sheet without a texture (only
// the rules running) animates the same and draws nothing.
class AnimatedSprite : public sf::Sprite {
public:
    /// frameCount -1 takes every cell of the sheet.
    AnimatedSprite(const Assets::Sheet& sheet, int frameWidth, int frameHeight, int frameCount,
                   int ticksPerFrame, float offsetX, float offsetY, bool loop);

    /// One tick of the animation.
    void animate();
    /// Applies the flip and scale, then draws the current cell.
    void draw(sf::RenderTarget& target, sf::RenderStates states = sf::RenderStates::Default);

    /// Places the origin at the truncated position minus the offset (mirrored when flipped).
    void setPosition(float x, float y);
    void setOrigin(float x, float y);
    void setRotation(float degrees);
    /// Shows cell n from its first tick.
    void setFrame(int n);
    /// Back to cell 0, not finished.
    void restart();
    /// Random starting cell and tick, so a crowd does not walk in step.
    void randomizePhase();
    void setFlipped(bool flipped);
    void setPaused(bool paused);
    void setScale(float sx, float sy);
    void setScale(float s);
    void setTicksPerFrame(int ticks);

    bool isFinished() const;
    std::pair<int, int> frameSize() const;
    int totalTicks() const;
    /// Fraction of the animation shown so far.
    double progress() const;

    int frameWidth, frameHeight;
    int currentFrame = 0;
    int frameCount;
    int tickCounter = 0;
    int ticksPerFrame;
    float rotation = 0;
    float scaleX = 1, scaleY = 1;
    float offsetX, offsetY;
    bool flipped = false;
    bool paused = false;
    bool loop;
    bool finished = false;
    int rows = 0, columns = 0;

private:
    void showCell(int n);
};
