/*
 * Steps through the cells of a sprite sheet and draws the current one. The constructor works out
 * columns, rows and, if asked, the cell count from the sheet's size; animate() counts ticks,
 * advances currentFrame and has showCell() turn that number into a texture rectangle. Flip and
 * scale are stored and reach SFML when draw() runs, but setPosition() reads the flip at once, so
 * setFlipped() must come before it.
 */
#include "AnimatedSprite.h"

#include "Random.h"

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Texture.hpp>

AnimatedSprite::AnimatedSprite(const Assets::Sheet& sheet, int frameWidth, int frameHeight,
                               int frameCount, int ticksPerFrame, float offsetX, float offsetY,
                               bool loop)
    : frameWidth(frameWidth),
      frameHeight(frameHeight),
      frameCount(frameCount),
      ticksPerFrame(ticksPerFrame),
      offsetX(offsetX),
      offsetY(offsetY),
      loop(loop) {
    if (sheet.texture) setTexture(*sheet.texture);
    // Origin and first cell use the requested size, before it is clamped to the sheet.
    sf::Sprite::setOrigin(static_cast<float>(frameWidth / 2), static_cast<float>(frameHeight / 2));
    setTextureRect(sf::IntRect(0, 0, frameWidth, frameHeight));

    const sf::Vector2u sheetSize = sheet.size;
    if (this->frameWidth > static_cast<int>(sheetSize.x)) this->frameWidth = sheetSize.x;
    if (this->frameHeight > static_cast<int>(sheetSize.y)) this->frameHeight = sheetSize.y;
    // Whole-number division drops a partial cell: a sheet 100 wide with 32-pixel cells has 3
    // columns. The clamp above gives a sheet 20 wide one column of 20, and the test keeps a zero
    // width from becoming a divisor.
    if (this->frameWidth > 0) columns = sheetSize.x / static_cast<unsigned>(this->frameWidth);
    if (this->frameHeight > 0) rows = sheetSize.y / static_cast<unsigned>(this->frameHeight);
    if (this->frameCount == -1) this->frameCount = columns * rows;
}

// With ticksPerFrame 10 the eleventh call changes the cell. Without loop, finished is set once the
// last cell has had its full time, and that cell stays shown.
void AnimatedSprite::animate() {
    if (paused) return;
    if (++tickCounter <= ticksPerFrame) return;
    ++currentFrame;
    if (currentFrame >= frameCount) {
        if (loop) {
            currentFrame = 0;
        } else {
            currentFrame = frameCount - 1;
            finished = true;
        }
    }
    showCell(currentFrame);
    tickCounter = 0;
}

void AnimatedSprite::draw(sf::RenderTarget& target, sf::RenderStates states) {
    // A negative x scale mirrors the picture about its origin, which the constructor puts in the
    // middle of the cell, so a flip turns it in place.
    sf::Sprite::setScale(flipped ? -scaleX : scaleX, scaleY);
    target.draw(static_cast<const sf::Sprite&>(*this), states);
}

void AnimatedSprite::setPosition(float x, float y) {
    // With x 100 and offsetX 6 this gives 94, or 106 when flipped.
    const float left = flipped ? x + offsetX : x - offsetX;
    sf::Sprite::setPosition(static_cast<float>(static_cast<int>(left)),
                            static_cast<float>(static_cast<int>(y - offsetY)));
}

void AnimatedSprite::setOrigin(float x, float y) { sf::Sprite::setOrigin(x, y); }

void AnimatedSprite::setRotation(float degrees) {
    rotation = degrees;
    sf::Sprite::setRotation(degrees);
}

void AnimatedSprite::setFrame(int n) {
    currentFrame = n;
    tickCounter = 0;
    showCell(n);
}

void AnimatedSprite::restart() {
    currentFrame = 0;
    tickCounter = 0;
    finished = false;
    showCell(0);
}

// Both numbers are drawn whatever the counts, so the random sequence does not
// depend on them; a count of 0 (a new cell every call) leaves that part at 0.
void AnimatedSprite::randomizePhase() {
    const int frameDraw = Random::next();
    const int tickDraw = Random::next();
    currentFrame = frameCount > 0 ? frameDraw % frameCount : 0;
    tickCounter = ticksPerFrame > 0 ? tickDraw % ticksPerFrame : 0;
}

void AnimatedSprite::setFlipped(bool f) { flipped = f; }
void AnimatedSprite::setPaused(bool p) { paused = p; }

void AnimatedSprite::setScale(float sx, float sy) {
    scaleX = sx;
    scaleY = sy;
}

void AnimatedSprite::setScale(float s) { setScale(s, s); }
void AnimatedSprite::setTicksPerFrame(int ticks) { ticksPerFrame = ticks; }
bool AnimatedSprite::isFinished() const { return finished; }
std::pair<int, int> AnimatedSprite::frameSize() const { return {frameWidth, frameHeight}; }
int AnimatedSprite::totalTicks() const { return frameCount * ticksPerFrame; }

// With 4 cells of 10 ticks, cell 2 at tick 5 gives 25 / 40 = 0.625, and cell 3 at tick 10 gives 1.
double AnimatedSprite::progress() const {
    if (frameCount <= 0) return 0;
    if (ticksPerFrame <= 0) return static_cast<double>(currentFrame) / frameCount;
    return static_cast<double>(ticksPerFrame * currentFrame + tickCounter) /
           static_cast<double>(ticksPerFrame * frameCount);
}

void AnimatedSprite::showCell(int n) {
    // A sheet narrower than one cell has no columns; keep the first cell rather than divide by zero.
    if (columns <= 0) return;
    // With 3 columns of 32-pixel cells, cell 4 is column 1 of row 1, at (32, 32).
    setTextureRect(sf::IntRect(frameWidth * (n % columns), frameHeight * (n / columns), frameWidth,
                               frameHeight));
}
