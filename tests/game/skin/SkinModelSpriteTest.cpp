// The model sprite cache and the sprites built from its records.
#include "game/skin/SkinModelSprite.h"

#include <cstdio>
#include <string>

#include "3d/Mesh.h"
#include "3d/Skeleton3D.h"
#include "SkinSceneTest.h"
#include "base/RefPtr.h"
#include "game/skin/ModelSpriteCache.h"
#include "game/skin/PickableModelSprite.h"
#include "game/skin/SkinAnimation3D.h"
#include "renderer/Texture2D.h"

using SkinModelSpriteTest = SkinSceneTest;

TEST_F(SkinModelSpriteTest, SpritesOfOneFolderShareOneRecordReadOnce) {
    ModelSpriteCache* cache = ModelSpriteCache::getInstance();
    gx::RefPtr<SkinModelSprite> first(SkinModelSprite::create());
    ASSERT_TRUE(first->setModelPath("figure"));
    // The second sprite builds from the record alone: the file is gone.
    ASSERT_EQ(std::remove((folder / "figure/skin").c_str()), 0);
    gx::RefPtr<SkinModelSprite> second(SkinModelSprite::create());
    ASSERT_TRUE(second->setModelPath("figure"));
    SkinModelData* record = cache->getSpriteData("figure");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->useCount, 2);
    EXPECT_EQ(record->meshDatas, nullptr); // turned into vertex data on the first build
    EXPECT_EQ(second->getMeshes().size(), first->getMeshes().size());
    EXPECT_EQ(second->getSkeleton()->getBoneCount(), 12);
    EXPECT_EQ(second->getPickBoxes(), first->getPickBoxes());

    // The first folder's count goes down before the second folder loads.
    ASSERT_TRUE(first->setModelPath("rock"));
    EXPECT_EQ(record->useCount, 1);
    EXPECT_EQ(cache->getSpriteData("rock")->useCount, 1);
    second.reset();
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(record->useCount, 0);
}

TEST_F(SkinModelSpriteTest, WhatTheSpriteRecordsOfItsModel) {
    gx::RefPtr<SkinModelSprite> figure(SkinModelSprite::create());
    ASSERT_TRUE(figure->setModelPath("figure"));
    EXPECT_EQ(figure->getModelPath(), "figure");
    EXPECT_TRUE(figure->hasNormals());
    ASSERT_NE(figure->getSpecularTexture(), nullptr);
    EXPECT_NE(figure->getSpecularTexture()->getPath().find("figure_specular.png"), std::string::npos);
    EXPECT_TRUE(figure->hasModelBox());
    // The box from (-0.8, 0, -0.4) to (0.8, 3.2, 0.4): the unit cube scaled and moved there.
    const float expected[16] = {1.6f, 0, 0, 0, 0, 3.2f, 0, 0, 0, 0, 0.8f, 0, 0, 1.6f, 0, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(figure->getModelBoxMatrix().m[i], expected[i], 1e-6f) << i;
    // The sword is a sub-model, a child of the figure.
    ASSERT_EQ(figure->getSubModels().size(), 1u);
    EXPECT_EQ(figure->getSubModels()[0]->getName(), "sword");
    EXPECT_EQ(figure->getSubModels()[0]->getParent(), figure.get());
    ASSERT_NE(figure->getPickBoxes(), nullptr);
    EXPECT_EQ(figure->getPickBoxes()->names.size(), 13u);

    gx::RefPtr<SkinModelSprite> rock(SkinModelSprite::create());
    ASSERT_TRUE(rock->setModelPath("rock"));
    EXPECT_FALSE(rock->hasNormals());
    EXPECT_EQ(rock->getSpecularTexture(), nullptr); // its AMBIENT texture needs normals
    EXPECT_FALSE(rock->hasModelBox());
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(rock->getModelBoxMatrix().m[i], gx::Mat4::IDENTITY.m[i]) << i;
    EXPECT_EQ(rock->getSkeleton()->getBoneCount(), 0);
    EXPECT_TRUE(rock->getPickBoxes()->names.empty());

    // Keeping the folder path, clearModel drops what was built.
    figure->clearModel();
    EXPECT_TRUE(figure->getMeshes().empty());
    EXPECT_TRUE(figure->getSubModels().empty());
    EXPECT_FALSE(figure->hasModelBox());
    EXPECT_EQ(figure->getModelPath(), "figure");
}

TEST_F(SkinModelSpriteTest, MissingFolderGivesEmptyPathsAndNoMeshes) {
    gx::RefPtr<SkinModelSprite> sprite(SkinModelSprite::create());
    EXPECT_FALSE(sprite->setModelPath("nowhere/hero"));
    EXPECT_EQ(sprite->getModelPath(), "");
    EXPECT_EQ(sprite->getModelFolder(), "");
    EXPECT_TRUE(sprite->getMeshes().empty());
    EXPECT_EQ(ModelSpriteCache::getInstance()->getSpriteData("nowhere/hero"), nullptr);
}

TEST_F(SkinModelSpriteTest, PurgeKeepsRecordsInUseAndDropsUnusedClips) {
    ModelSpriteCache* cache = ModelSpriteCache::getInstance();
    gx::RefPtr<SkinModelSprite> figure(SkinModelSprite::create());
    ASSERT_TRUE(figure->setModelPath("figure"));
    ASSERT_TRUE(cache->loadSpriteData("rock"));
    gx::RefPtr<SkinAnimation3D> held(SkinAnimation3D::create("figure", "walk"));
    ASSERT_NE(SkinAnimation3D::create("figure", "idle"), nullptr);
    ASSERT_NE(held.get(), nullptr);
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();

    cache->removeUnusedSprite3DData({});
    EXPECT_NE(cache->getSpriteData("figure"), nullptr);
    EXPECT_EQ(cache->getSpriteData("rock"), nullptr);
    // The unused clip of the kept model goes too; a held one stays.
    EXPECT_EQ(SkinAnimation3D::getCachedAnimation("figure", "idle"), nullptr);
    EXPECT_EQ(SkinAnimation3D::getCachedAnimation("figure", "walk"), held.get());

    // A listed record stays whatever its count.
    ASSERT_TRUE(cache->loadSpriteData("rock"));
    cache->removeUnusedSprite3DData({"rock"});
    EXPECT_NE(cache->getSpriteData("rock"), nullptr);
    EXPECT_FALSE(cache->addSpriteData("rock", std::make_unique<SkinModelData>()));
}

TEST_F(SkinModelSpriteTest, RemovingARecordUnderAPickingSpriteIsClean) {
    gx::RefPtr<PickableModelSprite> figure(PickableModelSprite::create());
    ASSERT_TRUE(figure->setModelPath("figure"));
    figure->init();
    scene->addChild(figure.get());
    ModelSpriteCache::getInstance()->removeSprite3DData("figure");
    ModelSpriteCache::getInstance()->removeAllSprite3DData();
    director->drawScene();
    ASSERT_NE(figure->getPickBoxes(), nullptr);
    EXPECT_EQ(figure->getPickBoxes()->names[0], "torso");
    EXPECT_FALSE(figure->hitTest(gx::Vec2(-1000, -1000)));
    // Reloading the folder builds a new record; the sprite's count went nowhere.
    ASSERT_TRUE(figure->setModelPath("figure"));
    EXPECT_EQ(ModelSpriteCache::getInstance()->getSpriteData("figure")->useCount, 1);
}

TEST_F(SkinModelSpriteTest, PathOnlyTheEngineCacheHoldsLoadsThroughTheBase) {
    const std::string command =
        "/usr/bin/python3 " VOSTEL_SOURCE_DIR "/tests/support/model_writer.py --sprites " + folder.path();
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_NE(gx::Sprite3D::create("cube.c3b"), nullptr); // enters the engine's cache
    gx::RefPtr<SkinModelSprite> sprite(SkinModelSprite::create());
    ASSERT_TRUE(sprite->loadFromCache("cube.c3b"));
    EXPECT_EQ(sprite->getMeshes().size(), 1);
    EXPECT_EQ(ModelSpriteCache::getInstance()->getSpriteData("cube.c3b"), nullptr);
}

TEST_F(SkinModelSpriteTest, ASpriteGivesBackOnlyTheRecordItTook) {
    ModelSpriteCache* cache = ModelSpriteCache::getInstance();
    gx::RefPtr<SkinModelSprite> leaving(SkinModelSprite::create());
    gx::RefPtr<SkinModelSprite> moving(SkinModelSprite::create());
    ASSERT_TRUE(leaving->setModelPath("figure"));
    ASSERT_TRUE(moving->setModelPath("figure"));
    // The record is dropped under both and another sprite loads the folder afresh.
    cache->removeSprite3DData("figure");
    gx::RefPtr<SkinModelSprite> shown(SkinModelSprite::create());
    ASSERT_TRUE(shown->setModelPath("figure"));
    ASSERT_EQ(cache->getSpriteData("figure")->useCount, 1);

    ASSERT_TRUE(moving->setModelPath("rock"));
    leaving.reset();
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(cache->getSpriteData("figure")->useCount, 1);
    // So a purge keeps the record the shown sprite uses.
    cache->removeUnusedSprite3DData({});
    EXPECT_NE(cache->getSpriteData("figure"), nullptr);
}
