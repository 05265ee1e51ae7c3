// The play screen's fields at every landscape shape from the 4:3 tablet to
// the widest phone sold as 21:9, for each of the three stages, in play,
// under the pause page and under the game-over screen.
//
// The field covers the whole screen. It starts at the screen's left edge,
// so a field narrower than the design width leaves a band of the clear
// colour at the right, where the zombies come from and the lives and the
// pause button stand. Where the clear colour shows is read from the screen
// itself: the frame drawn over two clear colours differs there
// (ExpectCovered).
//
// The moon stands clear of every button, plate and label of the three
// screens. One picture serves every shape, while the pieces anchored to
// the right edge move with the screen's width and the centred ones with
// half of it, so the moon is found in the drawn frame of each shape and
// the pieces' boxes are read from the game's own nodes there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "game/launch/LaunchTestSupport.h"
#include "play/PlayLayer.h"
#include "play/Player.h"
#include "services/networks/Medlor.h"
#include "shell/AppConfig.h"
#include "shell/TextButton.h"

namespace {

class FieldArtCover : public launchtest::GameRun {
protected:
    // Launched on the shape with the tutorials done and on the game scene;
    // its play layer (null, with a failure, when it is not there).
    PlayLayer* StartGame(const launchtest::Device& shape) {
        Start(shape);
        if (HasFatalFailure()) return nullptr;
        LaunchToMenu();
        if (HasFatalFailure()) return nullptr;
        manager->SetTutorialDone(true);
        manager->SetTutorialGrenadeDone(true);
        manager->ChangeScene(GameManagerBase::kSceneGame, -1);
        for (int i = 0; i < 10 && Running() != manager->GetGameScene(); ++i) Refresh();
        if (Running() != manager->GetGameScene()) {
            ADD_FAILURE() << "the game scene is not running";
            return nullptr;
        }
        auto* play = dynamic_cast<PlayLayer*>(manager->GetGameScene()->getChildByTag(PlayLayer::kTag));
        EXPECT_NE(play, nullptr);
        return play;
    }
};

TEST_F(FieldArtCover, EveryStageInPlayPausedAndOverCoversEveryShape) {
    for (const launchtest::Device& shape : launchtest::kScreenShapes) {
        SCOPED_TRACE(shape.name);
        PlayLayer* play = StartGame(shape);
        ASSERT_NE(play, nullptr);

        for (int stage = 0; stage < 3; ++stage) {
            const std::string name = "stage" + std::to_string(stage + 1);
            play->SetStage(stage);
            play->StartNewGame();
            Refresh(2);
            ExpectCovered(name, shape);
            play->ShowPage(PlayLayer::kPausePage);
            ExpectCovered(name + "_paused", shape);
            play->HidePage();
            play->SetPlayState(2);
            ExpectCovered(name + "_game_over", shape);
        }
        EndProgram();
    }
}

// ---------------------------------------------------------------------------
// The moon

// A piece of a screen: what a failure calls it and its node.
struct Piece {
    std::string name;
    kite::Node* node;
};

// Drawn: the node and all its parents are shown.
bool Shown(const kite::Node* node) {
    for (; node != nullptr; node = node->getParent()) {
        if (!node->isVisible()) return false;
    }
    return true;
}

// Every button, plate and label the play layer puts on its screen, its
// pause page and its game-over page. Left out: the big centred message,
// which grows past the screen's edges as it fades and so passes over
// everything for a moment, and the tutorial's hints, which point at the
// icons over the first game only.
std::vector<Piece> ScreenPieces(PlayLayer* play) {
    std::vector<Piece> pieces = {
        {"pause button", play->GetPauseButton()},
        {"score plate", play->GetScoreIcon()},
        {"score", play->GetScoreLabel()},
        {"best score", play->GetBestLabel()},
        {"grenade icon", play->GetGrenadeIcon()},
        {"grenade count", play->GetGrenadeLabel()},
        {"respawn countdown", play->GetCountdownLabel()},
        {"PAUSED", play->GetPauseTitle()},
        {"SHARE", play->GetShareButton()},
        {"earn-life offer", play->GetEarnLifeButton()},
        {"MENU", play->GetMenuButton()->GetLabel()},
    };
    for (int i = 0; i < PlayLayer::kShellIcons; ++i) {
        pieces.push_back({"shell " + std::to_string(i), play->GetShellIcon(i, false)});
        pieces.push_back({"spent shell " + std::to_string(i), play->GetShellIcon(i, true)});
    }
    for (int i = 0; i < PlayLayer::kLifeIcons; ++i) {
        pieces.push_back({"life " + std::to_string(i), play->GetLifeIcon(i, false)});
        pieces.push_back({"lost life " + std::to_string(i), play->GetLifeIcon(i, true)});
    }
    for (int i = 0; i < 3; ++i) {
        kite::Label* label = play->GetPauseButtonText(i)->GetLabel();
        pieces.push_back({label->getString(), label});
    }
    for (int i = 0; i < PlayLayer::kStatisticRows; ++i) {
        pieces.push_back({"\"" + play->GetStatisticName(i)->getString() + "\"", play->GetStatisticName(i)});
        pieces.push_back({"statistic " + std::to_string(i), play->GetStatisticValue(i)});
    }
    return pieces;
}

// The frame pixels a node's box covers (rows from the top). The layers'
// world space is the frame's pixels from the bottom left.
kitetest::Box PixelBox(kite::Node* node, int frameHeight) {
    const kite::Rect box = node->getBoundingBox();
    kite::Node* parent = node->getParent();
    const kite::Vec2 a = parent->convertToWorldSpace(box.origin);
    const kite::Vec2 b = parent->convertToWorldSpace(box.origin + kite::Vec2(box.size.width, box.size.height));
    const int left = static_cast<int>(std::floor(std::min(a.x, b.x)));
    const int right = static_cast<int>(std::ceil(std::max(a.x, b.x))) - 1;
    const int bottom = static_cast<int>(std::floor(std::min(a.y, b.y)));
    const int top = static_cast<int>(std::ceil(std::max(a.y, b.y))) - 1;
    return kitetest::Box::spanning(left, frameHeight - 1 - top, right, frameHeight - 1 - bottom);
}

kitetest::Box Union(const kitetest::Box& a, const kitetest::Box& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return kitetest::Box::spanning(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                                   std::max(a.bottom, b.bottom));
}

class FieldMoon : public FieldArtCover {
protected:
    // The field alone, drawn with the world standing still: every other
    // child of the play layer, and the interface layer, hidden for the
    // frame.
    kitetest::Frame FieldAlone(PlayLayer* play) {
        std::vector<std::pair<kite::Node*, bool>> others;
        for (kite::Node* child : play->getChildren()) {
            if (child != play->GetBackground()) others.emplace_back(child, child->isVisible());
        }
        if (kite::Node* ui = play->GetInterfaceLayer()) others.emplace_back(ui, ui->isVisible());
        for (const auto& other : others) other.first->setVisible(false);
        kite::Director* director = kite::Director::getInstance();
        director->pause();
        kitetest::Frame frame = Picture();
        director->resume();
        for (const auto& other : others) other.first->setVisible(other.second);
        return frame;
    }

    // The moon in a frame of the field alone: the disc of pale pixels
    // (every channel light: neither the sky, the lit windows nor the
    // flames), found by its core, where the pale fills squares a 24th of
    // the design height across (no star, trim or stroke does), and taken
    // out to its rim. Empty when the field has none.
    kitetest::Box MoonIn(const kitetest::Frame& frame) const {
        kitetest::Mask pale(frame.width, frame.height);
        for (int y = 0; y < frame.height; ++y) {
            for (int x = 0; x < frame.width; ++x) {
                const uint8_t* p = frame.at(x, y);
                if (std::min({p[0], p[1], p[2]}) >= 0xb0) pale.set(x, y);
            }
        }
        const int radius = std::max(2, Units(manager->GetDesignHeight() / 48.0f));
        const kitetest::Box core = kitetest::boxOf(kitetest::strokes(pale, radius, 1.0));
        if (core.empty()) return core;
        return kitetest::boxOf(kitetest::within(pale, core.grown(2 * radius)));
    }

    // Each shown piece's box over a second of frames (the offers pulse,
    // the word buttons shiver); the screen's picture is kept under `name`.
    std::map<std::string, kitetest::Box> PiecesOverASecond(PlayLayer* play, const std::string& name) {
        std::map<std::string, kitetest::Box> boxes;
        const int height = app->surface().pixelHeight();
        for (int frame = 0; frame < 60; ++frame) {
            Refresh();
            for (const Piece& piece : ScreenPieces(play)) {
                if (Shown(piece.node)) boxes[piece.name] = Union(boxes[piece.name], PixelBox(piece.node, height));
            }
        }
        KeepPicture(Picture(), name);
        return boxes;
    }

    int Units(float designUnits) const { return static_cast<int>(designUnits * manager->GetScale() + 0.5f); }
};

TEST_F(FieldMoon, TheMoonIsWholeAndClearOfEveryButtonPlateAndLabelAtEveryShape) {
    for (const launchtest::Device& shape : launchtest::kScreenShapes) {
        SCOPED_TRACE(shape.name);
        PlayLayer* play = StartGame(shape);
        ASSERT_NE(play, nullptr);
        const int w = app->surface().pixelWidth(), h = app->surface().pixelHeight();
        // Sky kept between the moon and the pieces and the screen's edges:
        // the 13 units the moor's art keeps (kMoorMoon).
        const int clearance = Units(13);

        for (int stage = 0; stage < 3; ++stage) {
            SCOPED_TRACE("stage " + std::to_string(stage + 1));
            play->SetStage(stage);
            play->StartNewGame();
            // The HUD at its widest: every life and shell a game can hold,
            // the grenades, and a long game's score.
            Player* player = play->GetPlayerFigure();
            ASSERT_NE(player, nullptr);
            player->SetMaxLives(Player::kMostLives);
            player->SetMaxShells(Player::kMostShells);
            player->SetGrenades(Player::kMostGrenades);
            play->AddScore(1234567);
            Refresh(2);
            // The moor has a moon; the farm's and the town's skies have
            // none, and one they were given would be held to the same.
            const kitetest::Box moon = MoonIn(FieldAlone(play));
            if (stage == 0) {
                EXPECT_GT(moon.count, Units(40) * Units(40)) << "the moor has a moon";
            }
            if (moon.empty()) continue;
            EXPECT_TRUE(kitetest::Box::spanning(0, 0, w - 1, h - 1).grown(-clearance).holds(moon))
                << "the moon " << kitetest::describe(moon) << " is cut by the screen's edge or touches it";
            EXPECT_NEAR(moon.right - moon.left, moon.bottom - moon.top, Units(4))
                << "the moon " << kitetest::describe(moon) << " is not whole";

            const std::string name = "moon_stage" + std::to_string(stage + 1) + "_" + shape.name + "_";
            // Each screen, opened, and a piece that shows it is open.
            struct Screen {
                const char* name;
                std::function<void()> open;
                const char* mark;
            };
            const Screen screens[] = {
                {"in_play", [] {}, "pause button"},
                {"paused", [play] { play->ShowPage(PlayLayer::kPausePage); }, "PAUSED"},
                {"game_over",
                 [play] {
                     play->HidePage();
                     play->SetPlayState(PlayLayer::kPlayStateGameOver);
                 },
                 "SHARE"},
                // The offer of a life moves the statistics to the left.
                {"game_over_offering_a_life",
                 [play] {
                     AppConfig::GetInstance()->SetRewardedVideoEnabled(true);
                     adnet::MedlorClient::Shared().deliverVideoAvailabilityChanged(true);
                     play->SetPlayState(PlayLayer::kPlayStateGameOver);
                 },
                 "earn-life offer"},
            };
            for (const Screen& screen : screens) {
                SCOPED_TRACE(screen.name);
                screen.open();
                const std::map<std::string, kitetest::Box> pieces = PiecesOverASecond(play, name + screen.name);
                EXPECT_EQ(pieces.count(screen.mark), 1u) << screen.mark << " is not shown";
                for (const auto& [piece, box] : pieces) {
                    EXPECT_FALSE(moon.grown(clearance).intersects(box))
                        << piece << " " << kitetest::describe(box) << " is on or by the moon "
                        << kitetest::describe(moon);
                }
            }
            EXPECT_FLOAT_EQ(play->GetStatisticValue(0)->getPositionX(), 0.4f * manager->GetDesignWidth());
            AppConfig::GetInstance()->SetRewardedVideoEnabled(false);
            play->SetPlayState(PlayLayer::kPlayStatePlaying);
        }
        EndProgram();
    }
}

} // namespace
