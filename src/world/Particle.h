#pragma once

#include "Entity.h"

#include <SFML/Graphics/Color.hpp>

class FlashLayer;
class PixelPicture;

// A short-lived coloured speck. Kinds: 0 blood, 1 fire, 2 to 5 the projectile's
// trail by hit count, 6 heart sparkle, 7 the final explosion's flash.
class Particle : public Entity {
public:
    Particle(Level* level, float x, float y, int kind);

    void update() override;
    void draw(sf::RenderTarget& target) override;
    /// The flash (kind 7) into the Game's flash layer, turned to a new angle
    /// as draw() turns it (taking the same random number).
    void addFlashTo(FlashLayer& layer) const;
    /// The flash as the reduced-flashing option shows it: not turned, centred
    /// on its point, its remaining-life alpha taking the place of what the
    /// layer holds. Takes the random number draw() takes for the angle, and
    /// leaves it unused.
    void addSteadyFlashTo(FlashLayer& layer) const;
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
