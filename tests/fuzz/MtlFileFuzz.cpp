// Material libraries of OBJ models ("mtllib"): each input is the library "model.mtl", named
// by a fixed OBJ model whose faces use materials "a", "b" and one it does not define. The
// model is read, then built as a 3D sprite (its textures looked up by the names the library
// gives, "cells.png" among the files beside it) and drawn in one frame.

#include "2d/Scene.h"
#include "3d/Bundle3D.h"
#include "3d/MaterialData.h"
#include "3d/MeshData.h"
#include "3d/NodeData.h"
#include "3d/Sprite3D.h"
#include "3d/Sprite3DCache.h"
#include "FuzzEngine.h"
#include "renderer/TextureCache.h"

#include <cstdint>
#include <string>

namespace {

const char* const kModel = "mtllib model.mtl\n"
                           "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvn 0 0 1\n"
                           "usemtl a\nf 1/1/1 2/2/1 3/3/1\n"
                           "usemtl b\nf 1/1/1 3/3/1 4/2/1\n"
                           "usemtl missing\nf 2/1/1 3/2/1 4/3/1\n"
                           "f 1 2 4\n";

gx::Scene* s_scene = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzengine::start();
    fuzzscratch::write("model.obj", kModel, std::char_traits<char>::length(kModel));
    s_scene = gx::Scene::create();
    s_scene->retain();
    gx::Director::getInstance()->runWithScene(s_scene);
    gx::Director::getInstance()->drawScene();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 20))
        return 0;
    fuzzscratch::write("model.mtl", data, size);
    const std::string path = fuzzscratch::folder() + "model.obj";
    gx::MeshDatas meshes;
    gx::MaterialDatas materials;
    gx::NodeDatas nodes;
    gx::Bundle3D::loadObjFile(meshes, materials, nodes, path);
    if (gx::Sprite3D* sprite = gx::Sprite3D::create(path)) {
        sprite->setPosition3D(gx::Vec3(480.0f, 320.0f, 0.0f));
        sprite->setScale(100.0f);
        s_scene->addChild(sprite);
    }
    gx::Director::getInstance()->drawScene();
    s_scene->removeAllChildren();
    fuzzengine::endInput();
    gx::Sprite3DCache::getInstance()->removeAllSprite3DData();
    gx::Director::getInstance()->getTextureCache()->removeUnusedTextures();
    return 0;
}
