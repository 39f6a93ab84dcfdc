// Fixture for the play-field rule tests: the headless platform started in a
// scratch folder, the round reset, every sound effect loaded from a short
// generated WAV (so the sound log tells effects apart by handle), and the
// random and sound logs cleared. Tests then script RandomUpTo and set the
// records as each case needs.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/sound.h"
#include "platform/system.h"
#include "playfield/playfield.h"
#include "shell/catalogue.h"
#include "tests/support/run_folder.h"
#include "tests/support/wav.h"

class FieldRulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::make_unique<ScratchRunFolder>(ScratchRunFolder::WithoutAssets);
        folder->Write("effect.wav", SquareWav(256));
        headless::Enable();
        headless::Seed(1);
        ASSERT_EQ(StartLibrary(), 0);
        for (int& handle : AssetCatalogue.SoundEffects) {
            handle = LoadSoundFile("effect.wav", 3, -1);
            ASSERT_GE(handle, 0);
        }
        ResetGame();
        headless::ClearRandomLog();
        headless::ClearSoundLog();
    }
    void TearDown() override {
        EndLibrary();
        folder.reset();
    }

    // Effect plays so far, as SE_ indexes (-1 for an unknown handle).
    static std::vector<int> Effects() {
        std::vector<int> out;
        for (const auto& e : headless::SoundLog()) {
            if (e.kind != headless::SoundEvent::Effect) continue;
            int index = -1;
            for (int i = 0; i < 14; ++i)
                if (AssetCatalogue.SoundEffects[i] == e.handle) index = i;
            out.push_back(index);
        }
        return out;
    }
    static std::vector<int> Draws() { return headless::RandomLog(); }

    std::unique_ptr<ScratchRunFolder> folder;
};
