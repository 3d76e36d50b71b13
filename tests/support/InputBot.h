#pragma once

#include "GameTestSupport.h"
#include "Player.h"
#include "Projectile.h"
#include "ReplayHarness.h"

#include "Boss.h"
#include "Suicider.h"

#include <SFML/Window/Joystick.hpp>
#include <SFML/Window/Keyboard.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <queue>
#include <random>
#include <unordered_map>
#include <vector>

// A player that acts only through the controls, as a person at the keyboard
// or gamepad would: everything it does reaches the game as device answers,
// so a recording of it plays back exactly.

/// The five controls (Left, Down, Right, Jump, Shoot) and Escape, for one pass.
struct Controls {
    enum { Left, Down, Right, Jump, Shoot };
    bool held[5] = {};
    bool escape = false;

    bool operator==(const Controls& o) const {
        for (int c = 0; c < 5; ++c)
            if (held[c] != o.held[c]) return false;
        return escape == o.escape;
    }
};

/// Sets `devices` to `controls`: the keyboard's kTestKeys, or gamepad 0 with
/// Left and Right on the X axis, Down on the Y axis, Jump and Shoot on buttons
/// 0 and 1 (a pad with four buttons and two axes).
inline void applyControls(BotDevices& devices, const Controls& controls, bool gamepad) {
    devices.keys.clear();
    if (controls.escape) devices.press(sf::Keyboard::Escape);
    if (!gamepad) {
        for (int c = 0; c < 5; ++c)
            if (controls.held[c]) devices.press(kTestKeys[c]);
        return;
    }
    FakeDevices::Pad& pad = devices.pads[0];
    pad.connected = true;
    pad.buttonCount = 4;
    pad.hasAxis[sf::Joystick::X] = true;
    pad.hasAxis[sf::Joystick::Y] = true;
    const bool left = controls.held[Controls::Left], right = controls.held[Controls::Right];
    pad.axis[sf::Joystick::X] = left == right ? 0.f : (left ? -100.f : 100.f);
    pad.axis[sf::Joystick::Y] = controls.held[Controls::Down] ? 100.f : 0.f;
    pad.buttonsDown.clear();
    if (controls.held[Controls::Jump]) pad.buttonsDown.insert(0);
    if (controls.held[Controls::Shoot]) pad.buttonsDown.insert(1);
}

/// The title screen: chooses the device by holding Left (keyboard) or Jump
/// (button 0 of the gamepad), then binds the five controls in turn, holding
/// each until it is bound, with one pass of nothing held between them (and
/// before Left on the gamepad, which waits for a release).
class TitlePlayer {
public:
    explicit TitlePlayer(bool gamepad) : gamepad(gamepad) {}

    /// The controls for the next pass; call while the title is showing.
    Controls next(const Game& game) {
        Controls c;
        const Input& in = game.input;
        if (!in.deviceChosen) {
            c.held[gamepad ? Controls::Jump : Controls::Left] = true;
            return c;
        }
        while (control < 5 && in.bound[control]) {
            ++control;
            gapDone = false;
        }
        if (control == 5) return c;
        if ((control > 0 || gamepad) && !gapDone) {
            gapDone = true;
            return c;
        }
        c.held[control] = true;
        return c;
    }

private:
    bool gamepad;
    int control = 0;
    bool gapDone = false;
};

/// The projectile, if it is in the list.
inline const Projectile* findProjectile(const Game& game) {
    for (const Entity* e : game.entities)
        if (e->type == EntityType::Projectile && !e->removed) return static_cast<const Projectile*>(e);
    return nullptr;
}

/// Walks along the central platform to the pedestal and jumps to take the
/// projectile resting on it: hold towards it, and press Jump (one pass held,
/// one released) once beneath it.
inline Controls walkToPedestal(const Game& game, const Controls& last) {
    Controls c;
    const Player& p = *game.player;
    const Projectile* ball = findProjectile(game);
    if (!ball) return c;
    const float dx = (ball->x + ball->width * 0.5f) - (p.x + p.width * 0.5f);
    c.held[Controls::Right] = dx > 2;
    c.held[Controls::Left] = dx < -2;
    c.held[Controls::Jump] = std::fabs(dx) < 5 && p.onGround && !last.held[Controls::Jump];
    return c;
}

// ---------------------------------------------------------------------------
// Moving by the controls: a model of the player's own motion, and a
// navigator that finds which controls to hold to get to a place while
// keeping clear of where the enemies are expected to be.

/// The player's motion state, stepped the way playerControl, the bounce pads'
/// turn and Player::update step the real one (tiles by the real tile step).
struct Ghost {
    float x = 0, y = 0, vx = 0, vy = 0;
    bool onGround = false, jumpHeldLastFrame = false, jumping = false, facingRight = true;
    int jumpBoostFrames = 0, landingFreeze = 0;

    static Ghost of(const Player& p) {
        Ghost g;
        g.x = p.x;
        g.y = p.y;
        g.vx = p.vx;
        g.vy = p.vy;
        g.onGround = p.onGround;
        g.jumpHeldLastFrame = p.jumpHeldLastFrame;
        g.jumping = p.jumping;
        g.jumpBoostFrames = p.jumpBoostFrames;
        g.landingFreeze = p.landingFreeze;
        g.facingRight = p.facingRight;
        return g;
    }
    int facing() const { return facingRight ? 1 : -1; }
};

/// Where an enemy's box is expected to be, pass by pass: a straight line,
/// or the path worked out for it (`path[t - 1]` is its top-left `t` passes on).
struct Hazard {
    float x, y, w, h, vx, vy;
    std::vector<sf::Vector2f> path = {};
    bool hits(float px, float py, float pw, float ph, int t, float margin) const {
        float hx = x + vx * t, hy = y + vy * t;
        if (!path.empty()) {
            const sf::Vector2f& at = path[std::min<std::size_t>(t, path.size()) - 1];
            hx = at.x;
            hy = at.y;
        }
        return !(px > hx + w + margin || hx - margin > px + pw || py > hy + h + margin ||
                 hy - margin > py + ph);
    }
};

/// Where the ghost should get to: its top-left inside [x0, x1] x [y0, y1],
/// moving towards `face` (-1 left, 1 right, 0 either way).
struct Region {
    float x0, x1, y0, y1;
    int face = 0;
    bool contains(const Ghost& g) const {
        return g.x >= x0 && g.x <= x1 && g.y >= y0 && g.y <= y1 && (face == 0 || g.facing() == face);
    }
};

/// Bits of one pass's movement controls.
enum MoveBits : unsigned char { MoveLeft = 1, MoveRight = 2, MoveJump = 4 };

/// Steps a Ghost by one pass's movement controls, in the level of `game`.
class MotionModel {
public:
    explicit MotionModel(Game& game) : game(game) {
        for (const Entity* e : game.entities)
            if (e->type == EntityType::Bouncy) pads.push_back(Pad(*e));
    }

    void step(Ghost& g, unsigned char move) const {
        if (move & MoveLeft) {
            g.vx -= 0.6f;
            if (g.vx < -1.8f) g.vx = -1.8f;
        }
        if (move & MoveRight) {
            g.vx += 0.6f;
            if (g.vx > 1.8f) g.vx = 1.8f;
        }
        const bool jumpHeld = move & MoveJump;
        if (jumpHeld && !g.jumpHeldLastFrame && g.onGround) {
            g.vy = -2.0f;
            g.jumpBoostFrames = 0;
            g.jumping = true;
        }
        for (const Pad& pad : pads) {
            const bool apart = g.x > pad.x + pad.w || pad.x > g.x + 6 || g.y > pad.y + pad.h ||
                               pad.y > g.y + 13;
            if (!apart && g.vy >= 0) g.vy = -6;
        }
        if (g.vx > 0)
            g.facingRight = true;
        else if (g.vx < 0)
            g.facingRight = false;
        if (jumpHeld) {
            if (g.jumping && g.jumpBoostFrames <= 11) {
                g.vy -= 0.16f;
                g.jumpBoostFrames += 1;
            }
        } else {
            g.jumping = false;
        }
        g.jumpHeldLastFrame = jumpHeld;
        if (g.landingFreeze > 0) {
            g.landingFreeze -= 1;
            g.vx = 0;
            g.vy = 0;
        }
        g.vy += 0.15f;
        g.x += g.vx;
        g.y += g.vy;
        g.vx *= g.onGround ? 0.8f : 0.9f;
        Entity body(&game.level, EntityType::Player, g.x, g.y, 6, 13);
        body.vx = g.vx;
        body.vy = g.vy;
        body.resolveTileCollisions();
        g.x = body.x;
        g.y = body.y;
        g.vx = body.vx;
        g.vy = body.vy;
        g.onGround = body.onGround;
    }

    Game& game;

private:
    struct Pad {
        explicit Pad(const Entity& e) : x(e.x), y(e.y), w(e.width), h(e.height) {}
        float x, y, w, h;
    };
    std::vector<Pad> pads;
};

/// One way of holding the controls until the player stands again: `first`
/// for `firstFrames` passes, then nothing for `delay` passes, then `air`
/// until it is on the ground (160 passes at most).
struct Maneuver {
    unsigned char first;
    int firstFrames;
    int delay;
    unsigned char air;
};

inline const std::vector<Maneuver>& maneuvers() {
    static const std::vector<Maneuver> all = [] {
        const unsigned char dirs[3] = {0, MoveLeft, MoveRight};
        std::vector<Maneuver> m{{0, 6, 0, 0}};
        for (unsigned char d : {MoveLeft, MoveRight})
            for (int k : {2, 6, 12, 24})
                for (unsigned char air : dirs) {
                    m.push_back({d, k, 0, air});
                    m.push_back({d, k, 20, air});
                }
        for (unsigned char d : dirs)
            for (int j : {4, 12})
                for (unsigned char air : dirs) {
                    m.push_back({static_cast<unsigned char>(d | MoveJump), j, 0, air});
                    m.push_back({static_cast<unsigned char>(d | MoveJump), j, 20, air});
                }
        return m;
    }();
    return all;
}

/// Where the player passes through on a maneuver, pass by pass.
struct Flight {
    std::vector<Ghost> path;  ///< after each pass
    bool landed = false;
    unsigned char moveAt(const Maneuver& m, int f) const {
        if (f < m.firstFrames) return m.first;
        return f < m.firstFrames + m.delay ? 0 : m.air;
    }
};

inline Flight fly(const MotionModel& model, Ghost g, const Maneuver& m) {
    Flight flight;
    for (int f = 0; f < 160; ++f) {
        model.step(g, flight.moveAt(m, f));
        flight.path.push_back(g);
        if (f + 1 >= m.firstFrames && g.onGround) {
            flight.landed = true;
            break;
        }
    }
    return flight;
}

/// Finds ways across the arena: a map of the places the player can stand
/// (every four pixels) and of the maneuvers that lead from each to the next,
/// found by trying every maneuver from every place; then, for a goal, the
/// passes each place is from it, and the maneuver from where the player is
/// that leads there soonest while keeping clear of the hazards.
class Navigator {
public:
    explicit Navigator(Game& game) : model(game) { build(); }

    /// The moves to make, pass by pass.
    std::vector<unsigned char> plan(const Ghost& now, const std::vector<Region>& goals,
                                    const std::vector<Hazard>& hazards, float margin,
                                    int horizon = 48) {
        // Standing still comes first: where the player is already there and
        // safe, it wins the ties.
        distancesTo(goals);
        const std::vector<Maneuver>& all = maneuvers();
        float best = kFar;
        std::vector<unsigned char> moves;
        for (const Maneuver& m : all) {
            const Flight flight = fly(model, now, m);
            float cost = kFar;
            int until = static_cast<int>(flight.path.size());
            for (int f = 0; f < until; ++f) {
                if (inAny(goals, flight.path[f])) {
                    cost = static_cast<float>(f + 1);
                    until = f + 1;
                    break;
                }
            }
            if (cost >= kFar && flight.landed) {
                const int node = find(flight.path.back());
                if (node >= 0 && distance[node] < kFar) cost = until + distance[node];
            }
            if (cost >= kFar) continue;
            // After the maneuver the player is taken to stay where it ends.
            for (int f = 0; f < horizon; ++f) {
                const Ghost& g = flight.path[std::min(f, until - 1)];
                bool hit = false;
                for (const Hazard& h : hazards) hit = hit || h.hits(g.x, g.y, 6, 13, f + 1, margin);
                if (hit) {
                    cost += 10000 + 100.f * (horizon - f);
                    break;
                }
            }
            if (cost < best) {
                best = cost;
                moves.clear();
                for (int f = 0; f < until; ++f) moves.push_back(flight.moveAt(m, f));
            }
        }
        return moves;
    }

    const MotionModel model;

private:
    static constexpr float kFar = 1e9f;
    struct Edge {
        int from, to, frames;
        std::vector<Ghost> path;
    };

    static std::uint64_t keyOf(const Ghost& g) {
        return (static_cast<std::uint64_t>(std::lround(g.x / 4) + 1000) << 32) |
               static_cast<std::uint64_t>(std::lround(g.y) + 1000);
    }
    int find(const Ghost& g) const {
        for (int dx : {0, -1, 1, -2, 2}) {
            Ghost probe = g;
            probe.x += dx * 4.f;
            const auto it = nodes.find(keyOf(probe));
            if (it != nodes.end()) return it->second;
        }
        return -1;
    }
    static bool inAny(const std::vector<Region>& goals, const Ghost& g) {
        for (const Region& r : goals)
            if (r.contains(g)) return true;
        return false;
    }

    // Every place to stand that can be reached from where things fall in.
    void build() {
        std::vector<Ghost> queue;
        auto add = [&](const Ghost& landed) {
            Ghost rest;
            rest.x = std::round(landed.x / 4) * 4;
            rest.y = landed.y;
            rest.onGround = true;
            const auto [it, added] = nodes.emplace(keyOf(rest), static_cast<int>(places.size()));
            if (added) {
                places.push_back(rest);
                queue.push_back(rest);
            }
            return it->second;
        };
        for (float x = 20; x < 380; x += 8) {
            Ghost drop;
            drop.x = x;
            drop.y = 20;
            const Flight flight = fly(model, drop, {0, 1, 0, 0});
            if (flight.landed) add(flight.path.back());
        }
        for (std::size_t i = 0; i < queue.size(); ++i) {
            const Ghost from = queue[i];
            const int fromIndex = nodes.at(keyOf(from));
            for (const Maneuver& m : maneuvers()) {
                Flight flight = fly(model, from, m);
                if (!flight.landed) continue;
                const int to = add(flight.path.back());
                const int frames = static_cast<int>(flight.path.size());
                edges.push_back({fromIndex, to, frames, std::move(flight.path)});
            }
        }
        into.assign(places.size(), {});
        for (std::size_t e = 0; e < edges.size(); ++e) into[edges[e].to].push_back(static_cast<int>(e));
    }

    // Passes from each place to the goals, by the maneuvers of the map.
    void distancesTo(const std::vector<Region>& goals) {
        distance.assign(places.size(), kFar);
        for (const Edge& e : edges) {
            for (std::size_t f = 0; f < e.path.size(); ++f) {
                if (inAny(goals, e.path[f])) {
                    distance[e.from] = std::min(distance[e.from], static_cast<float>(f + 1));
                    break;
                }
            }
        }
        for (std::size_t i = 0; i < places.size(); ++i)
            if (inAny(goals, places[i])) distance[i] = 0;
        using Entry = std::pair<float, int>;
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
        for (std::size_t i = 0; i < places.size(); ++i)
            if (distance[i] < kFar) open.push({distance[i], static_cast<int>(i)});
        while (!open.empty()) {
            const auto [d, node] = open.top();
            open.pop();
            if (d > distance[node]) continue;
            for (int e : into[node]) {
                const Edge& edge = edges[e];
                const float through = d + edge.frames;
                if (through < distance[edge.from]) {
                    distance[edge.from] = through;
                    open.push({through, edge.from});
                }
            }
        }
    }

    std::unordered_map<std::uint64_t, int> nodes;
    std::vector<Ghost> places;
    std::vector<Edge> edges;
    std::vector<std::vector<int>> into;
    std::vector<float> distance;
};

// ---------------------------------------------------------------------------
// Fighting by the controls.

/// The enemies as boxes moving in straight lines; an armed suicider as the
/// blast it is about to make.
/// Walkers (zombies and lungers) are followed the way they move: gravity,
/// the tiles, the bounce pads, a jump and a turn towards the player at a
/// wall; a lunger on the ground reaches further ahead.
inline std::vector<Hazard> enemyHazards(Game& game, int horizon = 48) {
    std::vector<Hazard> hazards;
    std::vector<const Entity*> pads;
    for (const Entity* e : game.entities)
        if (e->type == EntityType::Bouncy) pads.push_back(e);
    const Player& p = *game.player;
    for (const Entity* e : game.entities) {
        if (!e->isEnemy || e->removed) continue;
        if (e->type == EntityType::Suicider && static_cast<const Suicider*>(e)->armed) {
            hazards.push_back({e->x + e->width / 2 - 16, e->y + e->height / 2 - 16, 32, 32, 0, 0});
            continue;
        }
        Hazard h{e->x, e->y, e->width, e->height, e->vx, e->vy};
        if (e->type == EntityType::Zombie || e->type == EntityType::Lunger) {
            Entity walker(&game.level, e->type, e->x, e->y, e->width, e->height);
            walker.vx = e->vx;
            walker.vy = e->vy;
            walker.onGround = e->onGround;
            for (int t = 0; t < horizon; ++t) {
                for (const Entity* pad : pads)
                    if (walker.overlaps(*pad) && walker.vy >= 0) walker.vy = -6;
                walker.vy += 0.15f;
                walker.x += walker.vx;
                walker.y += walker.vy;
                walker.resolveTileCollisions();
                if (walker.blockedLeft || walker.blockedRight) {
                    if (walker.onGround) walker.vy = -3.2f;
                    walker.vx = p.x > walker.x ? 1.1f : -1.1f;
                }
                h.path.push_back({walker.x, walker.y});
            }
            if (e->type == EntityType::Lunger && e->onGround) {
                h.w += 30;
                if (e->vx < 0) h.x -= 30;
                for (sf::Vector2f& at : h.path)
                    if (e->vx < 0) at.x -= 30;
            }
        }
        hazards.push_back(h);
    }
    // What the wave's script is about to spawn: every marker may bring an
    // enemy on each of the script's spawning frames.
    static const std::vector<int> kSpawnPeriods[9] = {{140}, {360}, {240, 300}, {180, 240},
                                                      {240, 300}, {20}, {240, 300}, {180}, {120}};
    if (game.runStarted && game.waveCountdown == 0 && !game.waveSpawnsDone && game.waveIndex < 9) {
        int first = 0;
        for (int t = 1; t <= horizon && !first; ++t)
            for (int period : kSpawnPeriods[game.waveIndex])
                if ((game.waveFrame + t - 1) % period == 0) first = t;
        if (first) {
            for (const sf::Vector2f& m : game.spawnMarkers) {
                Hazard h{m.x - 4, m.y - 4, 18, 21, 0, 0};
                for (int t = 1; t <= horizon; ++t)
                    h.path.push_back(t < first ? sf::Vector2f(-1000, -1000) : sf::Vector2f(h.x, h.y));
                hazards.push_back(h);
            }
        }
    }
    return hazards;
}

/// Can the projectile strike `e` in `t` passes from now?
inline bool strikable(const Entity& e, int t) {
    if (!e.isEnemy || e.removed) return false;
    if (e.type != EntityType::Boss) return true;
    const Boss& boss = static_cast<const Boss&>(e);
    return boss.fadeInTimer <= t && boss.hitCooldown <= t && !boss.charging;
}

/// Would a throw released on the next pass strike an enemy? The flight is
/// stepped as Projectile::update steps it, against the enemies moving on in
/// straight lines, until it lies on the ground.
inline bool throwWouldHit(Game& game) {
    const Player& p = *game.player;
    if (!p.hasProjectile) return false;
    const float speedX = 6.0f * p.throwCharge / 45;
    const float speedY = -0.85f * p.throwCharge / 45;
    Entity ball(&game.level, EntityType::Projectile, p.facingRight ? p.x + 3 : p.x - 3, p.y, 6, 6);
    ball.vx = p.facingRight ? speedX : -speedX;
    ball.vy = speedY;
    for (int t = 1; t <= 45; ++t) {
        if (ball.onGround) return false;
        ball.vy += 0.15f;
        ball.x += ball.vx;
        ball.y += ball.vy;
        const float oldVx = ball.vx;
        ball.resolveTileCollisions();
        if (ball.blockedLeft || ball.blockedRight) ball.vx = -0.9f * oldVx;
        if (ball.onGround) return false;
        for (const Entity* e : game.entities) {
            if (!strikable(*e, t)) continue;
            const Hazard h{e->x, e->y, e->width, e->height, e->vx, e->vy};
            if (h.hits(ball.x, ball.y, 6, 6, t, 0)) return true;
        }
    }
    return false;
}

/// Plays the arena through the controls: fetches the projectile, carries it
/// charged to a place level with an enemy, and throws when the flight it
/// predicts strikes one; moves by the Navigator, clear of the enemies. Its
/// choices vary with `variation`, so that a search can try again differently.
class FightBot {
public:
    FightBot(Game& game, std::uint32_t variation) : game(game), random(variation) {
        reach = std::uniform_real_distribution<float>(60, 100)(random);
        margin = std::uniform_real_distribution<float>(2, 6)(random);
    }

    /// Walks into the enemies, without throwing, instead of keeping clear of them.
    bool reckless = false;

    Controls next() {
        Controls c;
        const Player& p = *game.player;
        if (p.dead) {
            lastShoot = false;
            plan.clear();
            return c;
        }
        if (!navigator) navigator = std::make_unique<Navigator>(game);
        const MotionModel& model = navigator->model;

        // Shoot is held all the time, so the projectile charges from the
        // moment it is picked up; letting go throws it.
        bool release = false;
        if (p.hasProjectile && lastShoot) {
            const bool close = nearestEnemyDistance() < 40;
            release = !p.throwHeld || ((p.throwCharge >= 30 || (close && p.throwCharge >= 12)) &&
                                       throwWouldHit(game));
        }
        c.held[Controls::Shoot] = !release && !reckless;
        lastShoot = c.held[Controls::Shoot];

        // Follow the plan while the player moves as predicted; plan afresh
        // when it is done, when the player strays from it, and every
        // replanEvery passes on the ground (the enemies move meanwhile).
        const Ghost now = Ghost::of(p);
        const bool strayed = planIndex > 0 && (std::fabs(now.x - predicted.x) > 0.5f ||
                                               std::fabs(now.y - predicted.y) > 0.5f);
        if (strayed || planIndex >= plan.size() || (now.onGround && sincePlan >= replanEvery)) {
            const std::vector<Hazard> hazards = reckless ? std::vector<Hazard>() : enemyHazards(game);
            const std::vector<Region> goals = chooseGoals();
            plan = goals.empty() ? std::vector<unsigned char>()
                                 : navigator->plan(now, goals, hazards, margin);
            planIndex = 0;
            sincePlan = 0;
        }
        unsigned char move = 0;
        if (planIndex < plan.size()) move = plan[planIndex++];
        ++sincePlan;
        predicted = now;
        model.step(predicted, move);
        c.held[Controls::Left] = move & MoveLeft;
        c.held[Controls::Right] = move & MoveRight;
        c.held[Controls::Jump] = move & MoveJump;
        return c;
    }

private:
    float nearestEnemyDistance() const {
        const Player& p = *game.player;
        float best = 1e9f;
        for (const Entity* e : game.entities) {
            if (!e->isEnemy || e->removed) continue;
            best = std::min(best, std::hypot(e->x + e->width / 2 - p.x - 3, e->y + e->height / 2 - p.y - 6));
        }
        return best;
    }

    const Entity* chooseTarget() {
        const Player& p = *game.player;
        std::vector<std::pair<float, const Entity*>> foes;
        for (const Entity* e : game.entities) {
            if (!strikable(*e, 30)) continue;
            float d = std::hypot(e->x - p.x, e->y - p.y);
            if (e->type == EntityType::Suicider) d *= 0.6f;
            foes.push_back({d, e});
        }
        if (foes.empty()) return nullptr;
        std::sort(foes.begin(), foes.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        // Keep the target while it lives, unless another is much nearer.
        for (const auto& foe : foes)
            if (foe.second == target && foe.first < foes.front().first * 1.5f + 20) return target;
        std::size_t pick = 0;
        if (foes.size() > 1 && std::uniform_int_distribution<int>(0, 3)(random) == 0) pick = 1;
        target = foes[pick].second;
        return target;
    }

    std::vector<Region> chooseGoals() {
        const Player& p = *game.player;
        // The way out after the boss: stand on the central platform under the entrance.
        if (game.waveIndex >= 10) return {{146, 154, 97, 100, 0}};
        if (reckless) {
            const Entity* foe = chooseTarget();
            if (!foe) return {};
            return {{foe->x - 4, foe->x + foe->width - 2, foe->y - 10, foe->y + foe->height - 3, 0}};
        }
        const Projectile* ball = findProjectile(game);
        if (!p.hasProjectile) {
            if (!ball || ball->exploding) return {};
            return {{ball->x - 5.5f, ball->x + 5.5f, ball->y - 12.5f, ball->y + 5.5f, 0}};
        }
        const Entity* heart = nullptr;
        for (const Entity* e : game.entities)
            if (e->type == EntityType::Powerup && !e->removed) heart = e;
        const Entity* foe = chooseTarget();
        if (heart && (!foe || p.health < 4)) {
            return {{heart->x - 5.5f, heart->x + heart->width - 0.5f, heart->y - 12.5f,
                     heart->y + heart->height - 0.5f, 0}};
        }
        if (!foe) return {};
        const float cx = foe->x + foe->width / 2, cy = foe->y + foe->height / 2;
        const float dy = std::max(2.f, foe->height / 2 - 3);
        const float y0 = cy - 3 - dy, y1 = cy - 3 + dy;
        return {{cx - reach - 3, cx - 30 - 3, y0, y1, 1}, {cx + 30 - 3, cx + reach - 3, y0, y1, -1}};
    }

    Game& game;
    std::unique_ptr<Navigator> navigator;
    std::mt19937 random;
    float reach = 80;
    float margin = 3;
    std::size_t replanEvery = 12;
    std::vector<unsigned char> plan;
    std::size_t planIndex = 0;
    std::size_t sincePlan = 0;
    Ghost predicted;
    bool lastShoot = false;
    const Entity* target = nullptr;
};
