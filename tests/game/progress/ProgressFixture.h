// Shared set-up of the progress tests: a private save folder, a clean task scheduler and
// clock, captured logs, and frames driven by hand.
#pragma once

#include "progress/Progress.h"
#include "progress/ProgressLinks.h"
#include "progress/save/LumoSave.h"
#include "progress/save/SaveFiles.h"

#include "engine/async/TaskScheduler.h"
#include "engine/base/DateTime.h"
#include "engine/base/Log.h"
#include "engine/base/Time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

class ProgressFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        dir_ = std::filesystem::temp_directory_path() / ("tw_progress_" + std::to_string(rd()));
        std::filesystem::create_directories(dir_);
        tw::Time::Reset();
        tw::TaskScheduler::Clear();
        Orvel::LumoSave::LumoSave::UseFolder(dir_.string());
        ProgressLinks::UseConfig(nullptr);
        tw::DateTime::SetNowOverride(std::nullopt);
    }
    void TearDown() override {
        Progress::Clear();
        tw::TaskScheduler::Clear();
        tw::DateTime::SetNowOverride(std::nullopt);
        std::filesystem::remove_all(dir_);
    }

    // Runs frames of 1/60 s covering ms of real time.
    void Frames(int ms) {
        for (int t = 0; t < ms; t += 16) {
            tw::Time::BeginFrame(1.f / 60.f);
            tw::TaskScheduler::Update();
        }
    }
    // Frames past the save delay, then until the worker's writes are logged.
    void SettleSaves() {
        Frames(Orvel::LumoSave::LumoSave::saveDelayMs + 50);
        for (int i = 0; i < 2000 && Orvel::LumoSave::LumoSave::HasPendingSave(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            Frames(16);
        }
        Frames(16);
    }

    std::string Path(const char* name) const { return (dir_ / name).string(); }
    std::string Read(const char* name) const {
        auto t = Orvel::LumoSave::SaveFiles::Read(Path(name));
        return t ? *t : std::string("<missing>");
    }
    void Write(const char* name, const std::string& text) const {
        std::ofstream(Path(name), std::ios::binary | std::ios::trunc) << text;
    }
    bool Has(const char* name) const { return std::filesystem::exists(dir_ / name); }

    static int CountContaining(const tw::LogCapture& log, std::string_view text) {
        int n = 0;
        for (const auto& e : log.Entries())
            if (e.message.find(text) != std::string::npos) ++n;
        return n;
    }

    std::filesystem::path dir_;
};

// Starts this test executable again running only the tests of filter, with extra
// environment entries ("NAME=value") and pipeWriteEnd as its descriptor 3; its output goes
// to /dev/null. Everything is prepared before fork, so the child runs nothing but
// async-signal-safe calls until exec (other threads may hold locks at fork time).
pid_t SpawnSelf(const std::string& filter, const std::vector<std::string>& extraEnv,
                int pipeWriteEnd);
