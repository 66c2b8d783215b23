#pragma once

#include <set>
#include <string>
#include <unordered_map>

#include "base/BindingAnnotations.h"
#include "base/Ref.h"
#include "base/RefPtr.h"
#include "base/Value.h"

namespace gx {

class SpriteFrame;
class Texture2D;

// The one registry of named sprite frames, filled from sprite-sheet property lists
// (formats 0 to 3). A sheet is read once until it is removed or the loaded set is emptied.
class SpriteFrameCache : public Ref {
public:
    static SpriteFrameCache* getInstance();
    static void destroyInstance();

    GX_SCRIPT_SAFE("forgets which sheets were read; the frames stay") bool init();

    // The texture is the metadata's "textureFileName" beside the plist, else the plist
    // name with ".png".
    void addSpriteFramesWithFile(const std::string& plist);
    void addSpriteFramesWithFile(const std::string& plist, const std::string& textureFileName);
    void addSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
    void addSpriteFramesWithFileContent(const std::string& content, Texture2D* texture);
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;

    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // A frame name or an alias of one; null when neither.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;

    void removeSpriteFrames();
    void removeUnusedSpriteFrames();
    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFramesFromFileContent(const std::string& content);
    void removeSpriteFramesFromTexture(Texture2D* texture);
    // False when the sheet was never loaded.
    bool reloadTexture(const std::string& plist);

private:
    void addSpriteFramesWithDictionary(ValueMap& dictionary, Texture2D* texture);
    bool addSpriteFramesWithDictionary(ValueMap& dictionary, const std::string& texturePath);
    void removeSpriteFramesFromDictionary(ValueMap& dictionary);
    void reloadSpriteFramesWithDictionary(ValueMap& dictionary, Texture2D* texture);
    SpriteFrame* getSpriteFrameByNameOnly(const std::string& name) const;
    std::string texturePathFor(const std::string& plist, const std::string& fullPath,
                               ValueMap& dictionary) const;

    std::unordered_map<std::string, RefPtr<SpriteFrame>> _spriteFrames;
    ValueMap _spriteFramesAliases;
    std::set<std::string> _loadedFileNames;
};

} // namespace gx
