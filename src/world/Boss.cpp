/*
 * Runs a flying boss from a queue of (kind, parameter) actions. An update() counts down the
 * timers, refills an empty queue through planActions(), gives the front action one step, then
 * moves by the velocity that step left. takeHit() lowers health and can set enraged, which
 * planActions() reads when it next fills the queue, so the script under way is finished first.
 * draw() turns the same timers and flags into blinking, ghosts, shaking and tints.
 */
#include "Boss.h"

#include "Assets.h"
#include "Level.h"
#include "Particle.h"
#include "Player.h"
#include "Random.h"
#include "RulesMath.h"
#include "Suicider.h"

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>

#include <cmath>

Boss::Boss(Level* level, float x, float y)
    : Entity(level, EntityType::Boss, x, y, 20, 32),
      sprite(Assets::sheet("boss.png"), 32, 32, -1, 10, 6, 0, true) {
    Assets::playSound("boss_spawned.wav");
    // The queue starts filled, so the first plan is made after 120 updates, later than the end of
    // the 90-update fade-in.
    pushAction(Wait, 120);
    isEnemy = true;
    for (int i = 0; i < 400; ++i) {
        const float fireX = x + Random::next() % 20;
        const float fireY = y + Random::next() % 32;
        level->addEntity(new Particle(level, fireX, fireY, 1));
    }
}

bool Boss::takeHit() {
    // A hit during the fade-in, the cooldown after a counted hit, or a charge changes nothing.
    if (fadeInTimer > 0 || hitCooldown > 0 || charging) return false;

    hitCooldown = 40;
    --health;
    if (health > 0) {
        // Health starts at 8, so the fifth counted hit leaves 3 and sets this.
        if (health <= 3) enraged = true;
    } else {
        removed = true;
        for (int i = 0; i < 60; ++i) {
            const float bloodX = x + Random::next() % static_cast<int>(width);
            const float bloodY = y + Random::next() % static_cast<int>(height);
            level->addEntity(new Particle(level, bloodX, bloodY, 0));
        }
    }
    return true;
}

void Boss::update() {
    if (fadeInTimer > 0) --fadeInTimer;
    if (hitCooldown > 0) --hitCooldown;

    if (actions.empty()) planActions();
    // front() needs a filled queue, so planActions() must push at least one action on every path.
    // The next action starts on the next update.
    if (stepAction(actions.front())) actions.pop_front();

    facingRight = vx > 0;
    // No tile step: the boss flies through walls.
    x += vx;
    y += vy;
    sprite.animate();
}

// The level must have a player at every step, even for Wait, because the player's centre is read
// before the switch. The action is the queue entry itself, which lets Wait count down in place.
bool Boss::stepAction(std::pair<int, int>& action) {
    const Player* player = level->player();
    const float playerCentreX = player->x + player->width / 2;
    const float playerCentreY = player->y + player->height / 2;
    const float centreX = x + width / 2;
    const float centreY = y + height / 2;

    switch (action.first) {
    case Wait:
        --action.second;
        // Loses a tenth of the speed per update: after 30 updates about 4% is left.
        vx = static_cast<float>(vx * 0.9);
        vy = static_cast<float>(vy * 0.9);
        return action.second <= 0;

    case MoveRightOfPlayer:
    case MoveLeftOfPlayer:
    case MoveBelowPlayer:
    case MoveAbovePlayer: {
        float targetX = playerCentreX;
        float targetY = playerCentreY;
        if (action.first == MoveRightOfPlayer) targetX += 100;
        if (action.first == MoveLeftOfPlayer) targetX -= 100;
        if (action.first == MoveBelowPlayer) targetY += 100;
        if (action.first == MoveAbovePlayer) targetY -= 100;
        const float dx = targetX - centreX;
        const float dy = targetY - centreY;
        const float d = std::sqrt(dx * dx + dy * dy);
        // Stopping here also keeps d above zero for the divisions below.
        if (d <= 32) {
            vx = vy = 0;
            return true;
        }
        vx += dx / d * 0.1f;
        vy += dy / d * 0.1f;
        // From rest on a straight line, gaining 0.1 per update reaches the 1.4 cap after 14
        // updates.
        const float speed = std::sqrt(vx * vx + vy * vy);
        if (speed > 1.4f) {
            vx *= 1.4f / speed;
            vy *= 1.4f / speed;
        }
        return false;
    }

    case AimCharge:
        Assets::playSound("charge.wav");
        // Charge takes its length and direction from these values, so an AimCharge must come
        // before every Charge.
        chargeStartX = x;
        chargeStartY = y;
        chargeAngle = RulesMath::atan2(playerCentreY - centreY, playerCentreX - centreX);
        return true;

    case Charge: {
        // Aimed once: the charge runs its full length whatever the player does.
        const float squareX = (chargeStartX - x) * (chargeStartX - x);
        const float squareY = (chargeStartY - y) * (chargeStartY - y);
        // At 4 pixels per update the boss still moves at distance 148 and stops at 152, after
        // about 38 moves.
        if (std::sqrt(squareX + squareY) < 150) {
            charging = true;
            vx = 4 * RulesMath::cos(chargeAngle);
            vy = 4 * RulesMath::sin(chargeAngle);
            return false;
        }
        charging = false;
        vx = vy = 0;
        return true;
    }

    case Summon:
        summoning = true;
        // From 60, the wind-up takes 60 updates; the next one adds a Suicider on either side and
        // ends the action.
        if (summonWindup > 0) {
            --summonWindup;
            return false;
        }
        Assets::playSound("boss_summon.wav");
        summoning = false;
        level->addEntity(new Suicider(level, x - 16, y));
        level->addEntity(new Suicider(level, x + width, y));
        return true;
    }
    return true;
}

void Boss::planActions() {
    // Set again for every plan because a Summon runs it down to 0. A plan holds at most one
    // Summon.
    summonWindup = 60;
    if (!enraged) {
        const int side = Random::next() % 4;
        pushAction(Wait, 30);
        // Relies on the four move kinds being numbered 1 to 4 in a row: side 2 gives 3,
        // MoveBelowPlayer.
        pushAction(MoveRightOfPlayer + side, 0);
        pushAction(Wait, 30);
        pushAction(AimCharge, 0);
        pushAction(Charge, 0);
    } else if (Random::next() % 3 == 0) {
        pushAction(Wait, 60);
        pushAction(Summon, 0);
        pushAction(Wait, 60);
    } else {
        // Two charges in a row from opposite sides.
        const bool sideways = Random::next() % 2 == 1;
        const int firstMove = sideways ? MoveRightOfPlayer : MoveAbovePlayer;
        const int secondMove = sideways ? MoveLeftOfPlayer : MoveBelowPlayer;
        pushAction(firstMove, 0);
        pushAction(Wait, 40);
        pushAction(AimCharge, 0);
        pushAction(Charge, 0);
        pushAction(Wait, 20);
        pushAction(secondMove, 0);
        pushAction(Wait, 40);
        pushAction(AimCharge, 0);
        pushAction(Charge, 0);
        pushAction(Wait, 20);
    }
}

void Boss::pushAction(int kind, int parameter) { actions.emplace_back(kind, parameter); }

void Boss::onCollision(Entity&) {}

void Boss::draw(sf::RenderTarget& target) {
    // Comes before the blink test, so the bar is still drawn while the body is hidden.
    drawHealthBar(target);

    // Blinks after a hit: two frames hidden, two shown.
    if (hitCooldown > 0 && hitCooldown % 4 <= 1) return;

    const float centreX = x + width / 2;
    const float centreY = y + height / 2;

    if (charging) {
        for (int i = 1; i <= 2; ++i) {
            // Two ghosts trail 5 and 10 pixels behind along the charge line, drawn first so that
            // the body covers them.
            sprite.setPosition(centreX + i * (-5 * RulesMath::cos(chargeAngle)),
                               centreY + i * (-5 * RulesMath::sin(chargeAngle)));
            sprite.setColor(sf::Color(255, 255, 255, 150));
            sprite.draw(target);
        }
    }

    sf::Color colour = enraged ? sf::Color(255, 225, 225, 255) : sf::Color(255, 255, 255, 255);
    // The flip is set before the position because setPosition() mirrors the sprite's offset by it.
    sprite.setFlipped(!facingRight);
    sprite.setPosition(centreX, centreY);

    if (summoning) {
        const int shakeY = Random::next() % 4 - 2;
        const int shakeX = Random::next() % 4 - 2;
        sprite.setPosition(centreX + shakeX, centreY + shakeY);
        // White turning red as the wind-up runs out.
        const auto k = static_cast<sf::Uint8>(summonWindup / 60.f * 255);
        // With 30 updates left k is 127; at 0 the tint is pure red.
        colour = sf::Color(255, k, k, 255);
    }

    // Replaces any tint chosen above. With 45 updates left the alpha is 127.
    if (fadeInTimer > 0)
        colour = sf::Color(255, 255, 255, static_cast<sf::Uint8>((1 - fadeInTimer / 90.f) * 255));

    sprite.setColor(colour);
    sprite.draw(target);
}

void Boss::drawHealthBar(sf::RenderTarget& target) {
    const float goal = static_cast<float>(health);
    // Moves once per draw, not per update. After a hit a tenth of the gap closes each time, so a
    // drop of 1 settles in about 27 draws; the first fill from 0 to 8 takes about 134.
    if (displayedHealth > goal) {
        displayedHealth += (goal - displayedHealth) / 10;
        if (displayedHealth - goal < 0.06f) displayedHealth = goal;
    } else if (displayedHealth < goal) {
        displayedHealth += 0.06f;
        if (displayedHealth > goal) displayedHealth = goal;
    }

    sf::RectangleShape frame(sf::Vector2f(200, 6));
    frame.setPosition(100, 20);
    frame.setFillColor(sf::Color::Black);
    target.draw(frame);

    if (hitCooldown > 0 && hitCooldown % 6 <= 2) return;

    // The 196 leaves a 2-pixel border at both ends of the 200-wide frame; 4 health of 8 fills 98.
    sf::RectangleShape fill(sf::Vector2f(displayedHealth / 8 * 196, 2));
    fill.setPosition(102, 22);
    fill.setFillColor(sf::Color(208, 70, 72, 255));
    target.draw(fill);

    // Drawn over the fill: seven dividers, from x 127 to 277, split the bar into eight parts, one
    // per health point.
    for (int tick = 0; tick < 7; ++tick) {
        sf::RectangleShape divider(sf::Vector2f(2, 6));
        divider.setPosition(100 + 27 + 25 * tick, 20);
        divider.setFillColor(sf::Color::Black);
        target.draw(divider);
    }
}
