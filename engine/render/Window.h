// The game window: an SDL2 window with an OpenGL 3.3 core context (falling back to
// OpenGL ES 3.0), resizable, high-DPI aware, with a full-screen toggle.
// Without a display SDL falls back to its offscreen driver, which still has GL.
#pragma once

#include <glm/glm.hpp>

#include <string>

struct SDL_Window;

namespace tw {

class Window {
public:
    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Opens the window and makes its context current; false with a logged error.
    bool Open(const std::string& title, int width, int height, bool fullscreen,
              bool hidden = false);
    void Close();
    bool isOpen() const { return window_ != nullptr; }

    // Size in window points and in drawable pixels (larger on high-DPI screens).
    glm::ivec2 size() const;
    glm::ivec2 drawableSize() const;
    bool fullscreen() const { return fullscreen_; }
    void SetFullscreen(bool fullscreen);
    void SetSize(int width, int height);
    void Swap();
    // "OpenGL 3.3 core" or "OpenGL ES 3.0" and the GL_RENDERER string.
    const std::string& description() const { return description_; }
    SDL_Window* sdlWindow() const { return window_; }

private:
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    void* frameFence_ = nullptr;  // GLsync of the last swapped frame
    bool fullscreen_ = false;
    bool ownsVideo_ = false;
    std::string description_;
};

}  // namespace tw
