#pragma once

#include <cstdint>
#include <string>

#include "2d/Node.h"
#include "base/BindingAnnotations.h"
#include "renderer/CustomCommand.h"

namespace gx {

class TextureCube;

// Fills the background of a 3D view with a cube texture: one screen-covering quad on the
// far plane, looked up along the visiting camera's viewing direction, so only the camera's
// turn changes what is seen. Nearer things drawn before it stay in front.
class Skybox : public Node {
public:
    // Autoreleased; null when the program or buffers cannot be made.
    static Skybox* create();
    // Autoreleased. When the cube texture cannot be made the failing face is logged and the
    // sky box draws nothing until setTexture gives it one.
    static Skybox* create(const std::string& positiveX, const std::string& negativeX,
                          const std::string& positiveY, const std::string& negativeY,
                          const std::string& positiveZ, const std::string& negativeZ);

    Skybox();
    ~Skybox() override;

    // Program state and buffers.
    GX_SCRIPT_BEFORE_USE("initialises a node a script made with new") bool init() override;
    // init, then the cube texture of the six faces; false when the texture cannot be made.
    bool init(const std::string& positiveX, const std::string& negativeX, const std::string& positiveY,
              const std::string& negativeY, const std::string& positiveZ, const std::string& negativeZ);

    // Retained before the old one is released.
    void setTexture(TextureCube* texture);
    TextureCube* getTexture() const { return _texture; }
    // Makes the buffers (and vertex array object) anew after the GL context was lost; the
    // old names died with it and may name other objects now, so they are not deleted.
    void reload();

    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;

private:
    void initBuffers();
    void deleteBuffers();
    void onDraw(Renderer* renderer);

    // 0 unless the configuration allowed vertex array objects when the buffers were made.
    unsigned _vertexArray = 0;
    unsigned _vertexBuffer = 0;
    unsigned _indexBuffer = 0;
    CustomCommand _customCommand;
    TextureCube* _texture = nullptr; // retained
};

} // namespace gx
