/*
 * Makes script functions out of setters that store an object in another one and must refuse an
 * object that leads back to the receiver. Each setter is described by a constant record, and one
 * template joins that record with the C++ member function, so there is no hand-written body per
 * setter. The results stand in one array per class. Two registration calls put the arrays into the
 * class tables, the gx classes apart from the gxui ones, whose tables are made separately.
 */
#include "scripting/LuaCycleSetterBindings.h"

#include <lua.hpp>

#include "2d/LayerMultiplex.h"
#include "2d/MenuItemToggle.h"
#include "2d/ProgressTimer.h"
#include "2d/RenderTexture.h"
#include "actions/ActionFade.h"
#include "actions/ActionInstant.h"
#include "extension/ControlButton.h"
#include "scripting/LuaBinding.h"
#include "scripting/ScriptObjectConversions.h"
#include "ui/ListView.h"
#include "ui/RadioButton.h"
#include "ui/RadioButtonGroup.h"
#include "ui/RichText.h"
#include "ui/Scale9Sprite.h"

namespace gx {

namespace {

// Each: the receiver's type, the generated binding's name, the call as scripts name it, the
// argument, its type, whether nil is taken (clearing, or ignored), and what it may not be.
constexpr CycleSetter kAddLayer{"gx.LayerMultiplex",
                                "lua_gx_LayerMultiplex_addLayer",
                                "gx.LayerMultiplex:addLayer",
                                "layer",
                                "gx.Layer",
                                false,
                                "is the multiplex or holds it; it would never be freed"};
// With counted references, a toggle holding an item that contains the toggle keeps the item's
// count above zero, while the item keeps the toggle's, so neither reaches zero and both stay in
// memory.
constexpr CycleSetter kAddSubItem{"gx.MenuItemToggle",
                                  "lua_gx_MenuItemToggle_addSubItem",
                                  "gx.MenuItemToggle:addSubItem",
                                  "item",
                                  "gx.MenuItem",
                                  false,
                                  "is the toggle or holds it; it would never be freed"};
// The refusal text speaks only of a sprite that holds the timer; the timer itself as the argument
// is not mentioned, unlike in the two records before.
constexpr CycleSetter kProgressSprite{"gx.ProgressTimer",
                                      "lua_gx_ProgressTimer_setSprite",
                                      "gx.ProgressTimer:setSprite",
                                      "sprite",
                                      "gx.Sprite",
                                      false,
                                      "holds the progress timer; it would never be freed"};
// The harm named here is in drawing, not in freeing: the texture would draw the sprite, which
// would lead to the texture again, with no end to the descent.
constexpr CycleSetter kRenderTextureSprite{"gx.RenderTexture",
                                           "lua_gx_RenderTexture_setSprite",
                                           "gx.RenderTexture:setSprite",
                                           "sprite",
                                           "gx.Sprite",
                                           true,
                                           "holds the render texture; it would be drawn without end"};
// The argument type is the widest in these records, so the action itself, or something that owns
// it, can arrive as its own target.
constexpr CycleSetter kTargetCallback{"gx.CallFunc",
                                      "lua_gx_CallFunc_setTargetCallback",
                                      "gx.CallFunc:setTargetCallback",
                                      "selectorTarget",
                                      "gx.Ref",
                                      true,
                                      "is the action or holds it; it would never be freed"};
// Two fades can close a loop between them: after a:setReverseAction(b), the call
// b:setReverseAction(a) would make each hold the other. Passing the fade to itself is the shortest
// such loop.
constexpr CycleSetter kFadeInReverse{"gx.FadeIn",
                                     "lua_gx_FadeIn_setReverseAction",
                                     "gx.FadeIn:setReverseAction",
                                     "action",
                                     "gx.FadeTo",
                                     true,
                                     "is the fade or holds it (its own reverse); it would never be freed"};
// FadeOut has a setter of its own and so needs its own record, though the rule is the same as for
// FadeIn.
constexpr CycleSetter kFadeOutReverse{"gx.FadeOut",
                                      "lua_gx_FadeOut_setReverseAction",
                                      "gx.FadeOut:setReverseAction",
                                      "action",
                                      "gx.FadeTo",
                                      true,
                                      "is the fade or holds it (its own reverse); it would never be freed"};
// Any node can serve as the title, not only a label, so the button itself or a node above it has
// to be reckoned with.
constexpr CycleSetter kTitleLabel{"gx.ControlButton",
                                  "lua_gx_ControlButton_setTitleLabel",
                                  "gx.ControlButton:setTitleLabel",
                                  "label",
                                  "gx.Node",
                                  true,
                                  "is the button or holds it; it would never be freed"};
// Second record for the same class. Its class name must stay equal to that of the title label's
// record, because registration reads the name from that one for both functions.
constexpr CycleSetter kBackgroundSprite{"gx.ControlButton",
                                        "lua_gx_ControlButton_setBackgroundSprite",
                                        "gx.ControlButton:setBackgroundSprite",
                                        "sprite",
                                        "gxui.Scale9Sprite",
                                        true,
                                        "is the button or holds it; it would never be freed"};
// The argument may be any widget, so the list could be given as its own model, or a widget with
// the list somewhere below it.
constexpr CycleSetter kItemModel{"gxui.ListView",
                                 "lua_gxui_ListView_setItemModel",
                                 "gxui.ListView:setItemModel",
                                 "model",
                                 "gxui.Widget",
                                 true,
                                 "is the list or holds it; it would never be freed"};
// The call appends an element instead of replacing a held one, so nil, which elsewhere can clear
// the held object, is not taken.
constexpr CycleSetter kPushBackElement{"gxui.RichText",
                                       "lua_gxui_RichText_pushBackElement",
                                       "gxui.RichText:pushBackElement",
                                       "element",
                                       "gxui.RichElement",
                                       false,
                                       "holds the rich text; it would never be freed"};
constexpr CycleSetter kAddRadioButton{"gxui.RadioButtonGroup",
                                      "lua_gxui_RadioButtonGroup_addRadioButton",
                                      "gxui.RadioButtonGroup:addRadioButton",
                                      "radioButton",
                                      "gxui.RadioButton",
                                      false,
                                      "holds the group; it would never be freed"};

// Takes the record by reference as a template argument, which works because the records are
// constants with static storage, whose address is known at compile time. The setter must be a
// member function taking one pointer and returning bool; another signature does not compile. Each
// combination gives a separate plain function, so nothing has to be looked up when a script calls
// it.
template <const CycleSetter& Setter, class Self, class Arg, bool (Self::*Set)(Arg*)>
constexpr LuaFunction cycleSetter(const char* name) {
    // The count leaves out the receiver: button:setTitleLabel(label) puts two values on the Lua
    // stack but counts as one argument.
    return LuaFunction(name, setRefusingCycle<Setter, Self, Arg, Set>)
        .object("cobj", Setter.bindingName)
        .count(1, Setter.scriptName, LuaCountText::N2);
}

using extension::ControlButton;

// The C++ types in these lists must agree with the type names in the record. The compiler checks
// them against the setter's signature, but it cannot compare them with the record's strings, so
// change both together.
const LuaFunction kLayerMultiplexFunctions[] = {
    cycleSetter<kAddLayer, LayerMultiplex, Layer, &LayerMultiplex::addLayer>("addLayer")};
const LuaFunction kMenuItemToggleFunctions[] = {
    cycleSetter<kAddSubItem, MenuItemToggle, MenuItem, &MenuItemToggle::addSubItem>("addSubItem")};
const LuaFunction kProgressTimerFunctions[] = {
    cycleSetter<kProgressSprite, ProgressTimer, Sprite, &ProgressTimer::setSprite>("setSprite")};
const LuaFunction kRenderTextureFunctions[] = {
    cycleSetter<kRenderTextureSprite, RenderTexture, Sprite, &RenderTexture::setSprite>("setSprite")};
const LuaFunction kCallFuncFunctions[] = {
    cycleSetter<kTargetCallback, CallFunc, Ref, &CallFunc::setTargetCallback>("setTargetCallback")};
const LuaFunction kFadeInFunctions[] = {
    cycleSetter<kFadeInReverse, FadeIn, FadeTo, &FadeIn::setReverseAction>("setReverseAction")};
const LuaFunction kFadeOutFunctions[] = {
    cycleSetter<kFadeOutReverse, FadeOut, FadeTo, &FadeOut::setReverseAction>("setReverseAction")};
// Both setters of the button go into one array, each with its own record, so an error names the
// call that was really made.
const LuaFunction kControlButtonFunctions[] = {
    cycleSetter<kTitleLabel, ControlButton, Node, &ControlButton::setTitleLabel>("setTitleLabel"),
    cycleSetter<kBackgroundSprite, ControlButton, ui::Scale9Sprite, &ControlButton::setBackgroundSprite>(
        "setBackgroundSprite"),
};
// This array and the two after it belong to gxui classes and are installed by registerUiFunctions.
const LuaFunction kListViewFunctions[] = {
    cycleSetter<kItemModel, ui::ListView, ui::Widget, &ui::ListView::setItemModel>("setItemModel")};
const LuaFunction kRichTextFunctions[] = {
    cycleSetter<kPushBackElement, ui::RichText, ui::RichElement, &ui::RichText::pushBackElement>(
        "pushBackElement")};
const LuaFunction kRadioButtonGroupFunctions[] = {
    cycleSetter<kAddRadioButton, ui::RadioButtonGroup, ui::RadioButton,
                &ui::RadioButtonGroup::addRadioButton>("addRadioButton")};

} // namespace

// The class name comes from the same record that the checks use, so the table filled and the
// receiver type expected cannot drift apart.
void LuaCycleSetterBindings::registerFunctions(lua_State* L) {
    LuaBinding::registerInClass(L, kAddLayer.selfType, kLayerMultiplexFunctions);
    LuaBinding::registerInClass(L, kAddSubItem.selfType, kMenuItemToggleFunctions);
    LuaBinding::registerInClass(L, kProgressSprite.selfType, kProgressTimerFunctions);
    LuaBinding::registerInClass(L, kRenderTextureSprite.selfType, kRenderTextureFunctions);
    LuaBinding::registerInClass(L, kTargetCallback.selfType, kCallFuncFunctions);
    LuaBinding::registerInClass(L, kFadeInReverse.selfType, kFadeInFunctions);
    LuaBinding::registerInClass(L, kFadeOutReverse.selfType, kFadeOutFunctions);
    // One registration covers both button setters; the title label's record supplies the class
    // name for the two.
    LuaBinding::registerInClass(L, kTitleLabel.selfType, kControlButtonFunctions);
}

// Kept apart because registration skips a class whose table does not exist yet: run too early,
// these functions would be missing without an error.
void LuaCycleSetterBindings::registerUiFunctions(lua_State* L) {
    LuaBinding::registerInClass(L, kItemModel.selfType, kListViewFunctions);
    LuaBinding::registerInClass(L, kPushBackElement.selfType, kRichTextFunctions);
    LuaBinding::registerInClass(L, kAddRadioButton.selfType, kRadioButtonGroupFunctions);
}

} // namespace gx
