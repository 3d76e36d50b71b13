#pragma once

#include "Entity.h"

#include <SFML/Graphics/Color.hpp>

class PixelPicture;

// A short-lived coloured speck. Kinds: 0 blood, 1 fire, 2 to 5 the projectile's
// trail by hit count, 6 heart sparkle, 7 the final explosion's flash.
class Particle : public Entity {
public:
    Particle(Level* level, float x, float y, int kind);

    void update() override;
    void draw(sf::RenderTarget& target) override;
    /// The flash (kind 7) as the reduced-flashing option draws it into the
    /// Game's flash layer: not turned, centred on its point, its remaining-life
    /// alpha written as is (no blending, so overlaps do not add up). Takes the
    /// random number draw() takes for the angle, and leaves it unused.
    void drawSteadyFlash(sf::RenderTarget& layer);
    /// Adds the rectangles draw() would draw to `batch`, for drawing many
    /// specks in one call; false, adding nothing, for a flash (it turns and
    /// takes a random number) or a kind without a colour.
    bool addTo(PixelPicture& batch) const;

    int kind;
    int life = 100;  ///< frames left
    int maxLife = 100;
    float gravity = 0;

private:
    /// The colour this kind has at this point of its life; false if none.
    bool colour(sf::Color& colour) const;
};
