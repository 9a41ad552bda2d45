#include "flow/Tweening.h"

#include "engine/async/TaskScheduler.h"
#include "engine/base/Time.h"

#include <algorithm>

tw::Task<> Tweening::Fill(float& value, float durationSeconds) {
    value = 0.f;
    float elapsed = 0.f;
    while (elapsed < durationSeconds) {
        co_await tw::NextFrame();
        elapsed += tw::Time::deltaTime();
        value = DefaultEase(std::clamp(elapsed / durationSeconds, 0.f, 1.f));
    }
    value = 1.f;
}
