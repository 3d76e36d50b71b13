#pragma once

#include "FrameLoop.h"
#include "GameWindow.h"
#include "ReplayFile.h"
#include "ReplayTimeline.h"
#include "ReplayViewer.h"
#include "SeekableReplay.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderWindow.hpp>

#include <functional>

class Devices;

// A real window and frame loop, unpaced, around a viewer; `eachFrame` runs
// after every frame shown, with the frame's number from 1, and closes the
// window by returning false.
struct ViewerWindow {
    ReplayTimeline moments;  // found first: it plays the replay through, with the generator
    SeekableReplay watch;
    FrameLoop::Hooks session;
    ReplayViewer viewer;
    sf::RenderWindow window{sf::VideoMode(800, 600, 32), "Quillmarsh replay"};
    sf::Image noIcon;
    GameWindow screen{window, noIcon};

    ViewerWindow(const ReplayData& data, const Devices& devices, ReplayViewer::Tries tries = {})
        : moments(ReplayTimeline::of(data)),
          watch(data, {}),
          viewer(watch, moments, devices, session.message, std::move(tries)) {
        session.viewer = &viewer;
        session.unpaced = true;
    }
    void run(const std::function<bool(int frame)>& eachFrame) {
        int frame = 0;
        session.frameShown = [&] {
            if (!eachFrame(++frame)) window.close();
        };
        FrameLoop::run(screen, nullptr, session);
    }
};
