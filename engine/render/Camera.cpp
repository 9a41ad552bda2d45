/*
 * Keeps a list of the enabled cameras and converts between pixels and world space from a camera's
 * transform and lens settings. OnEnable adds a camera to the list, OnDisable and the destructor
 * take it out, and main() and AllCameras() read it. The list doesn't own its cameras. Both pixel
 * conversions use the same projection and view matrices, so for one screen size each undoes the
 * other.
 */
#include "engine/render/Camera.h"

#include "engine/core/Archive.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/render/Material.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace tw {

namespace {
std::vector<Camera*>& Registry() {
    // Never destroyed: components freed during exit still unregister themselves.
    static auto* cams = new std::vector<Camera*>();
    return *cams;
}
}  // namespace

Camera::~Camera() {
    std::erase(Registry(), this);
}
void Camera::OnEnable() {
    Registry().push_back(this);
}
void Camera::OnDisable() {
    std::erase(Registry(), this);
}

std::vector<Camera*> Camera::AllCameras() {
    std::vector<Camera*> out = Registry();
    // The sort is stable, so cameras of equal depth stay in the order they were enabled. It works
    // on a copy, which leaves the registry's own order alone.
    std::stable_sort(out.begin(), out.end(),
                     [](const Camera* a, const Camera* b) { return a->depth() < b->depth(); });
    return out;
}

Camera* Camera::main() {
    Camera* best = nullptr;
    for (Camera* c : Registry()) {
        if (c->isMain()) return c;
        // The strict comparison lets the camera enabled first win a tie in depth.
        if (!best || c->depth() < best->depth()) best = c;
    }
    return best;
}

glm::mat4 Camera::ViewMatrix() const {
    const Transform& t = transform();
    glm::vec3 p = t.position();
    return glm::lookAtLH(p, p + t.forward(), t.up());
}

glm::mat4 Camera::ProjectionMatrix(float aspect) const {
    if (aspect <= 0.f) aspect = 1.f;
    if (orthographic()) {
        // With size 5 and aspect 2 the view spans -10 to 10 across and -5 to 5 up.
        float h = orthographicSize_, w = h * aspect;
        return glm::orthoLH_NO(-w, w, -h, h, near_, far_);
    }
    return glm::perspectiveLH_NO(glm::radians(fieldOfView_), aspect, near_, far_);
}

float Camera::aspect() const {
    return Screen::height() > 0 ? float(Screen::width()) / float(Screen::height()) : 1.f;
}

Ray Camera::ScreenPointToRay(glm::vec2 pixel) const {
    return ScreenPointToRay(pixel, {float(Screen::width()), float(Screen::height())});
}

Ray Camera::ScreenPointToRay(glm::vec2 pixel, glm::vec2 size) const {
    if (size.x <= 0.f || size.y <= 0.f) size = {1.f, 1.f};
    // Pixel y runs down but clip-space y runs up, hence the flip: on an 800x600 screen pixel (0,0)
    // becomes (-1,1) and (400,300) becomes (0,0).
    glm::vec2 ndc{pixel.x / size.x * 2.f - 1.f, 1.f - pixel.y / size.y * 2.f};
    glm::mat4 inv = glm::inverse(ProjectionMatrix(size.x / size.y) * ViewMatrix());
    // Depth -1 is the near plane and 1 the far plane, so the ray starts on the near plane and not
    // at the camera's position.
    glm::vec4 a = inv * glm::vec4(ndc, -1.f, 1.f);
    glm::vec4 b = inv * glm::vec4(ndc, 1.f, 1.f);
    glm::vec3 pa = glm::vec3(a) / a.w, pb = glm::vec3(b) / b.w;
    Ray r;
    r.origin = pa;
    r.direction = glm::normalize(pb - pa);
    return r;
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    return WorldToScreenPoint(world, {float(Screen::width()), float(Screen::height())});
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world, glm::vec2 size) const {
    if (size.x <= 0.f || size.y <= 0.f) size = {1.f, 1.f};
    glm::vec4 view = ViewMatrix() * glm::vec4(world, 1.f);
    glm::vec4 clip = ProjectionMatrix(size.x / size.y) * view;
    // In perspective w equals the view depth, which is zero for a point level with the camera;
    // dividing by 1 then avoids infinities. Points behind the camera still get pixel values, so
    // callers must check that z is positive.
    glm::vec3 ndc = glm::vec3(clip) / (clip.w != 0.f ? clip.w : 1.f);
    return {(ndc.x * 0.5f + 0.5f) * size.x, (0.5f - ndc.y * 0.5f) * size.y, view.z};
}

void Camera::Serialize(Archive& ar) {
    ar.Field("projection", projection_);
    ar.Field("orthographicSize", orthographicSize_, 0.0001f, 1e6f);
    ar.Field("fieldOfView", fieldOfView_, 1.f, 179.f);
    ar.Field("nearClip", near_, 1e-5f, 1e6f);
    ar.Field("farClip", far_, 1e-4f, 1e7f);
    ar.Field("depth", depth_);
    ar.Field("cullingMask", cullingMask_);
    ar.Field("clearMode", clear_);
    ColorField(ar, "backgroundColor", background_);
    ar.Field("main", main_);
}

TW_COMPONENT(Camera)

}  // namespace tw
