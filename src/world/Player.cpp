/*
 * Turns held controls into movement, jumps and throws, and shows the player's state around the
 * figure. The control methods mostly set velocity or flags; update() consumes them, moves the body
 * and resolves tiles, so controls have to come first and a held jump must be repeated each frame.
 * onCollision() handles pickups, enemy contact and the pedestal flag, which update() clears every
 * time. The timers step in update(), while draw() picks the sprite that the next update() animates
 * and steps hintAlpha, so drawing also changes state.
 */
#include "Player.h"

#include "Assets.h"
#include "Level.h"
#include "Particle.h"
#include "Projectile.h"
#include "Random.h"
#include "UnpaintedTarget.h"

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Text.hpp>

#include <cmath>

namespace {

const int kMaxThrowCharge = 45;
const float kMaxRunSpeed = 1.8f;

}  // namespace

Player::Player(Level* level, float x, float y)
    : Entity(level, EntityType::Player, x, y, 6, 13),
      muteIcon(Assets::sheet("mute.png"), 16, 16, -1, 0, 0, 0, false),
      heartIcon(Assets::sheet("heart.png"), 5, 5, -1, 0, 0, 0, false),
      carriedIcon(Assets::sheet("projectile.png"), 6, 6, -1, 0, 0, 0, false),
      standSprite(Assets::sheet("player_stand.png"), 16, 16, -1, 0, 0, 1, true),
      walkSprite(Assets::sheet("player_walk.png"), 16, 16, -1, 4, 0, 1, true),
      jumpFallSprite(Assets::sheet("player_jumpfall.png"), 16, 16, -1, 0, 0, 1, false),
      deadSprite(Assets::sheet("player_dead.png"), 16, 16, -1, 0, 0, 1, false),
      currentSprite(&standSprite) {
    carriedIcon.setOrigin(0, 0);
}

void Player::moveLeft() {
    vx -= 0.6f;
    if (vx < -kMaxRunSpeed) vx = -kMaxRunSpeed;
}

void Player::moveRight() {
    vx += 0.6f;
    if (vx > kMaxRunSpeed) vx = kMaxRunSpeed;
}

void Player::jump() {
    // jumpHeldLastFrame is what makes a press fresh: keeping the control down through a landing
    // does not take off again.
    if (!jumpHeldLastFrame && onGround) {
        vy = -2.0f;
        jumpBoostFrames = 0;
        jumping = true;
        Assets::playSound("bouncy.wav");
    }
    jumpHeld = true;
}

void Player::pressDown() {
    if (onPedestal && std::fabs(vx) < 0.1f) {
        muteIconTimer = 60;
        Assets::toggleMute();
    }
}

void Player::holdThrow() { throwHeld = true; }

void Player::releaseThrow() {
    if (!hasProjectile) {
        throwHeld = false;
        return;
    }
    // Multiplying first keeps this in floating point: a charge of 15 gives 2 across and about 0.28
    // up, a full 45 gives 6 and 0.85.
    float speedX = 6.0f * throwCharge / kMaxThrowCharge;
    float speedY = -0.85f * throwCharge / kMaxThrowCharge;
    hasProjectile = false;
    // The new ball still overlaps the thrower, and is not caught at once because its spent and
    // resting flags start false.
    if (facingRight)
        level->addEntity(new Projectile(level, x + 3, y, speedX, speedY));
    else
        level->addEntity(new Projectile(level, x - 3, y, -speedX, speedY));
    throwCharge = 0;
    Assets::playSound("player_shoot.wav");
    throwHeld = false;
}

void Player::hurt() {
    // Contact with an enemy may repeat every frame; the 90 set below lets one hit count until it
    // runs out.
    if (invulnerableTimer > 0) return;
    heartsTimer = 120;
    health -= 1;
    // Knocked back against the way it faces, and up.
    vx += facingRight ? -1.0f : 1.0f;
    vy -= 2.0f;
    if (health > 0) {
        Assets::playSound("player_hurt.wav");
    } else {
        // update() does not test dead, so the body goes on falling and draw() can tell airborne
        // from landed.
        dead = true;
        collidable = false;
        Assets::playSound("player_death.wav");
    }
    invulnerableTimer = 90;
}

void Player::update() {
    // Charging needs both flags, so a throw control already held when the ball is picked up starts
    // charging from then.
    if (hasProjectile && throwHeld && throwCharge < kMaxThrowCharge) throwCharge += 1;

    if (vx > 0)
        facingRight = true;
    else if (vx < 0)
        facingRight = false;

    // A held jump keeps pushing for 12 frames; once released it cannot resume.
    if (jumpHeld) {
        if (jumping && jumpBoostFrames <= 11) {
            // Against the 0.15 of gravity this gains 0.01 a frame, so a full hold starts at 2.0
            // and still rises at about 2.12 after 12 frames, where a tap slows at once.
            vy -= 0.16f;
            jumpBoostFrames += 1;
        }
    } else {
        jumping = false;
    }
    jumpHeldLastFrame = jumpHeld;
    jumpHeld = false;

    if (landingFreeze > 0) {
        // Speed is cleared before gravity is added, so a frozen player is still pressed onto the
        // floor by 0.15 a frame.
        landingFreeze -= 1;
        vx = 0;
        vy = 0;
    }

    vy += 0.15f;
    x += vx;
    y += vy;

    // onGround is still the previous frame's tile step.
    if (onGround) {
        if (firstLandingPending) {
            firstLandingPending = false;
            landingFreeze = 30;
            level->shake(10, 2);
            heartsTimer = 60;
            Assets::playSound("landing.wav");
        }
        // Friction comes after the move: running from rest with 0.6 added each frame, the steps
        // are 0.6, 1.08, 1.46 and 1.77, and the fifth reaches the 1.8 cap.
        vx *= 0.8f;
    } else {
        vx *= 0.9f;
    }

    if (invulnerableTimer > 0) invulnerableTimer -= 1;
    if (heartsTimer > 0) heartsTimer -= 1;
    if (muteIconTimer > 0) muteIconTimer -= 1;

    onPedestal = false;

    resolveTileCollisions();
    currentSprite->animate();
}

void Player::onCollision(Entity& other) {
    if (other.type == EntityType::Projectile) {
        Projectile& projectile = static_cast<Projectile&>(other);
        // A ball still in flight from a throw is not caught.
        if (projectile.exploding || !(projectile.spent || projectile.resting)) return;
        projectile.removed = true;
        hasProjectile = true;
        for (int i = 0; i < 10; ++i) {
            spawnSparkle(2);
            spawnSparkle(3);
        }
    } else if (other.isEnemy) {
        hurt();
    } else if (other.type == EntityType::Powerup) {
        Assets::playSound("powerup.wav");
        health += 1;
        other.removed = true;
        for (int i = 0; i < 10; ++i) spawnSparkle(6);
        heartsTimer = 60;
    } else if (other.type == EntityType::Pedestal) {
        onPedestal = true;
    }
}

void Player::spawnSparkle(int kind) {
    // x is drawn before y, and with a 6 by 13 box the offsets run 0 to 5 and 0 to 12.
    float sparkleX = x + Random::next() % static_cast<int>(width);
    float sparkleY = y + Random::next() % static_cast<int>(height);
    level->addEntity(new Particle(level, sparkleX, sparkleY, kind));
}

void Player::draw(sf::RenderTarget& target) {
    if (heartsTimer > 0) drawHearts(target);

    // Hidden for five frames in ten: remainders 0 to 4, so a fresh 90 starts hidden.
    bool blinkedOut = invulnerableTimer > 0 && invulnerableTimer % 10 <= 4;
    if (!blinkedOut) {
        if (!dead && hasProjectile && landingFreeze <= 0) {
            // Carried behind the back.
            carriedIcon.setPosition(facingRight ? x - 2 : x + 2, y + 2);
            carriedIcon.draw(target);
        }

        if (landingFreeze > 0) {
            currentSprite = &deadSprite;
            deadSprite.setFrame(1);
        } else if (dead) {
            currentSprite = &deadSprite;
            deadSprite.setFrame(onGround ? 1 : 0);
        } else if (onGround) {
            currentSprite = std::fabs(vx) > 0.1f ? &walkSprite : &standSprite;
        } else {
            currentSprite = &jumpFallSprite;
            jumpFallSprite.setFrame(vy < 0 ? 0 : 1);
        }
        currentSprite->setFlipped(!facingRight);
        currentSprite->setPosition(x + width * 0.5f, y + height * 0.5f);
        currentSprite->draw(target);
    }

    if (!dead && onPedestal && std::fabs(vx) < 0.1f) {
        if (muteIconTimer > 0) {
            muteIcon.setFrame(Assets::isMuted() ? 0 : 1);
            muteIcon.setPosition(30, 30);
            int alpha = static_cast<int>(muteIconTimer / 60.0f * 255);
            muteIcon.setColor(sf::Color(255, 255, 255, static_cast<sf::Uint8>(alpha)));
            muteIcon.draw(target);
        } else {
            // Rises one step per draw to a faint 40 of 255 and sinks the same way once the player
            // moves or leaves.
            if (hintAlpha < 40) hintAlpha += 1;
            // The hint decides nothing: an unpainted pass does not look for the font.
            if (sf::Font* font = UnpaintedTarget::is(target) ? nullptr : Assets::getDefaultFont()) {
                sf::Text hint("Press down over the pedestal to mute music", *font, 8);
                hint.setFillColor(sf::Color(0, 0, 0, static_cast<sf::Uint8>(hintAlpha)));
                hint.setPosition(19, 16);
                target.draw(hint);
            }
        }
    } else if (hintAlpha > 0) {
        hintAlpha -= 1;
    }

    if (throwHeld) drawChargeMeter(target);
}

void Player::drawHearts(sf::RenderTarget& target) {
    if (dead) return;
    int count = health;
    bool lastBlinks = false;
    // For the first 40 frames after a hit the lost heart is still shown, blinking.
    if (invulnerableTimer > 0 && heartsTimer > 80) {
        // The extra heart needs heartsTimer above 80, so a powerup, which sets it to 60, ends the
        // blinking early.
        count = health + 1;
        lastBlinks = true;
    }
    for (int i = 0; i < count; ++i) {
        if (lastBlinks && i == count - 1 && heartsTimer % 5 <= 1) continue;
        // Hearts sit 6 apart around the middle: three of them land at -7, -1 and 5 from the box's
        // centre.
        heartIcon.setPosition(x + width * 0.5f + 6 * i + 2 - 3 * count, y - 10);
        heartIcon.draw(target);
    }
}

void Player::drawChargeMeter(sf::RenderTarget& target) {
    if (dead || !hasProjectile) return;
    // Five cells, 3 apart, share one-pixel borders; a charge of 25 passes 0, 10 and 20 and fills
    // three, and the last fills from 41.
    for (int threshold = 0; threshold <= 40; threshold += 10) {
        float offset = 3 * (threshold / 10);
        sf::RectangleShape cell(sf::Vector2f(4, 4));
        cell.setFillColor(sf::Color(50, 50, 50, 255));
        cell.setPosition(x - 5 + offset, y - 6);
        target.draw(cell);
        if (throwCharge > threshold) {
            sf::RectangleShape fill(sf::Vector2f(2, 2));
            fill.setFillColor(sf::Color(109, 194, 202, 255));
            fill.setPosition(x - 4 + offset, y - 5);
            target.draw(fill);
        }
    }
}
