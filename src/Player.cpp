/*
 * Builds the player entity with three icons and four pose sprites, their textures fetched through
 * Assets::textureOrBlank. currentSprite selects the pose by pointing at one of the sprite members,
 * and it starts at standSprite. Because it points into the object itself, a memberwise copy of a
 * player would still refer to the sprites of the one it was copied from.
 */
#include "Player.h"

#include "Assets.h"

// TODO(player): the whole player.
Player::Player(Level* level, float x, float y)
    : Entity(level, EntityType::Player, x, y, 6, 13),
      muteIcon(Assets::textureOrBlank("mute.png"), 16, 16, -1, 0, 0, 0, false),
      heartIcon(Assets::textureOrBlank("heart.png"), 5, 5, -1, 0, 0, 0, false),
      carriedIcon(Assets::textureOrBlank("projectile.png"), 6, 6, -1, 0, 0, 0, false),
      standSprite(Assets::textureOrBlank("player_stand.png"), 16, 16, -1, 0, 0, 1, true),
      walkSprite(Assets::textureOrBlank("player_walk.png"), 16, 16, -1, 4, 0, 1, true),
      jumpFallSprite(Assets::textureOrBlank("player_jumpfall.png"), 16, 16, -1, 0, 0, 1, false),
      deadSprite(Assets::textureOrBlank("player_dead.png"), 16, 16, -1, 0, 0, 1, false),
      currentSprite(&standSprite) {}

void Player::moveLeft() {}
void Player::moveRight() {}
void Player::jump() {}
void Player::pressDown() {}
void Player::holdThrow() {}
void Player::releaseThrow() {}
void Player::hurt() {}
void Player::update() {}
void Player::draw(sf::RenderTarget&) {}
void Player::onCollision(Entity&) {}
void Player::drawHearts(sf::RenderTarget&) {}
void Player::drawChargeMeter(sf::RenderTarget&) {}
