/*
 * Owns the SDL window, its GL context and the fence that paces frames. Open tries each kind of
 * context in turn and ends with both window and context or with neither. Swap leaves a fence
 * behind for the next Swap to wait on, and Close releases everything in reverse order of creation.
 * The size, full-screen and swap calls tolerate a closed window.
 */
#include "engine/render/Window.h"

#include "engine/base/Log.h"
#include "engine/render/GL.h"

#include <SDL.h>

namespace tw {

Window::~Window() {
    Close();
}

bool Window::Open(const std::string& title, int width, int height, bool fullscreen, bool hidden) {
    // An open window is kept as it is; the new title, size and flags are ignored.
    if (window_) return true;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            LogError("Cannot start SDL video: {0}", SDL_GetError());
            return false;
        }
        // Remembers that video was started here, so that Close leaves it running when someone else
        // had started it.
        ownsVideo_ = true;
    }
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (hidden) flags |= SDL_WINDOW_HIDDEN;

    struct Attempt {
        int profile, major, minor;
        bool es;
        const char* name;
    };
    const Attempt attempts[] = {
        {SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, false, "OpenGL 3.3 core"},
        {SDL_GL_CONTEXT_PROFILE_ES, 3, 0, true, "OpenGL ES 3.0"},
    };
    for (const Attempt& a : attempts) {
        // SDL reads these attributes when it creates the window, so they must be set before it,
        // and each attempt starts from the defaults and makes its own window.
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, a.profile);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, a.major);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, a.minor);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
        window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   width, height, flags);
        if (!window_) {
            LogError("Cannot open a window: {0}", SDL_GetError());
            continue;
        }
        context_ = SDL_GL_CreateContext(window_);
        if (context_) {
            SDL_GL_MakeCurrent(window_, context_);
            // Needs the context to be current, as does glGetString below, so both follow
            // SDL_GL_MakeCurrent.
            gl::OnContextCreated(a.es);
            const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
            description_ = std::string(a.name) + " (" + (renderer ? renderer : "?") + ")";
            break;
        }
        LogWarning("No {0} context: {1}", a.name, SDL_GetError());
        SDL_DestroyWindow(window_);
        // Null here is also what the check after the loop takes as failure when no attempt is
        // left.
        window_ = nullptr;
    }
    if (!window_) {
        if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        // Cleared so that a later Close doesn't quit the subsystem a second time, and another Open
        // can start it afresh.
        ownsVideo_ = false;
        return false;
    }
    // The loop paces frames itself; a swap that waits for a display that is not there
    // (offscreen, Xvfb) would only add latency.
    SDL_GL_SetSwapInterval(0);
    fullscreen_ = fullscreen;
    return true;
}

void Window::Close() {
    if (context_) {
        // The fence belongs to the context, so it has to go while the context still exists; the
        // context in turn goes before its window.
        if (frameFence_) glDeleteSync(static_cast<GLsync>(frameFence_));
        frameFence_ = nullptr;
        gl::OnContextLost();
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
        context_ = nullptr;
    }
    if (window_) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    if (ownsVideo_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        ownsVideo_ = false;
    }
}

glm::ivec2 Window::size() const {
    int w = 0, h = 0;
    if (window_) SDL_GetWindowSize(window_, &w, &h);
    return {w, h};
}

glm::ivec2 Window::drawableSize() const {
    int w = 0, h = 0;
    if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
    return {w, h};
}

void Window::SetFullscreen(bool fullscreen) {
    if (!window_ || fullscreen == fullscreen_) return;
    if (SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        LogWarning("Cannot switch full screen: {0}", SDL_GetError());
        return;
    }
    // Reached only after a successful switch, so a failed one can be asked for again instead of
    // being taken as already done.
    fullscreen_ = fullscreen;
}

void Window::SetSize(int width, int height) {
    if (window_ && width > 0 && height > 0) SDL_SetWindowSize(window_, width, height);
}

void Window::Swap() {
    if (!window_) return;
    SDL_GL_SwapWindow(window_);
    // Without vsync (and the splash asks for 1000 frames a second) a software driver
    // accepts frames far faster than it draws them; the queue then drains in one stall
    // of seconds at the next call that must wait for the GPU. One frame in flight keeps
    // every frame's cost in its own frame.
    if (frameFence_) {
        GLsync previous = static_cast<GLsync>(frameFence_);
        // The flush bit submits pending commands, so the fence can be reached at all. The timeout
        // is in nanoseconds, here one second; the result is not looked at, so a slower frame
        // delays the loop by that much and it then goes on.
        glClientWaitSync(previous, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000ull);
        glDeleteSync(previous);
    }
    // Marks the end of the frame just swapped. The first Swap finds no earlier fence and doesn't
    // wait.
    frameFence_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

}  // namespace tw
