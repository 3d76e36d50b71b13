/*
 * Wraps an sf::Sprite with frame settings, flags and scale factors kept in its own fields.
 * Position, origin and rotation go straight to the base sprite, which also does the drawing.
 */
#include "AnimatedSprite.h"

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Texture.hpp>

// TODO(foundation): the whole animation.
AnimatedSprite::AnimatedSprite(const sf::Texture& sheet, int frameWidth, int frameHeight,
                               int frameCount, int ticksPerFrame, float offsetX, float offsetY,
                               bool loop)
    : sf::Sprite(sheet),
      frameWidth(frameWidth),
      frameHeight(frameHeight),
      frameCount(frameCount),
      ticksPerFrame(ticksPerFrame),
      offsetX(offsetX),
      offsetY(offsetY),
      loop(loop) {}

void AnimatedSprite::animate() {}
void AnimatedSprite::draw(sf::RenderTarget& target, sf::RenderStates states) {
    // The cast hands the object over as a plain sf::Sprite. This draw is non-const, so it does not
    // override the const one the target calls back; making it const would turn this line into
    // endless recursion.
    target.draw(static_cast<const sf::Sprite&>(*this), states);
}
void AnimatedSprite::setPosition(float x, float y) { sf::Sprite::setPosition(x, y); }
void AnimatedSprite::setOrigin(float x, float y) { sf::Sprite::setOrigin(x, y); }
void AnimatedSprite::setRotation(float degrees) { sf::Sprite::setRotation(degrees); }
void AnimatedSprite::setFrame(int n) { currentFrame = n; }
void AnimatedSprite::restart() {}
void AnimatedSprite::randomizePhase() {}
void AnimatedSprite::setFlipped(bool f) { flipped = f; }
void AnimatedSprite::setPaused(bool p) { paused = p; }
void AnimatedSprite::setScale(float sx, float sy) {
    scaleX = sx;
    scaleY = sy;
}
// Goes through the two-argument overload, so scaleX and scaleY change together.
void AnimatedSprite::setScale(float s) { setScale(s, s); }
void AnimatedSprite::setTicksPerFrame(int ticks) { ticksPerFrame = ticks; }
bool AnimatedSprite::isFinished() const { return finished; }
std::pair<int, int> AnimatedSprite::frameSize() const { return {frameWidth, frameHeight}; }
// Computed on each call, so setTicksPerFrame shows at once: 4 frames of 6 ticks give 24.
int AnimatedSprite::totalTicks() const { return frameCount * ticksPerFrame; }
double AnimatedSprite::progress() const { return 0; }
void AnimatedSprite::showCell(int) {}
