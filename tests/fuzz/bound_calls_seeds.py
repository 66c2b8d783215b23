#!/usr/bin/env python3
"""Writes the seed corpus of the bound_calls fuzz target (tests/fuzz/bound_calls/seeds): one
small input for each sequence of script calls known to have broken the engine, in the target's
text form (BoundCallsScript.h), and a few that show the harness's own reach (callbacks with
steps of their own, the loopback peers, the scene stack's floor, a script's own retains). The
pool starts with the Director (@0) and the running scene (@1); each object a call returns
takes the next slot.

Inputs listed in HELD still break the code they were written against: they are written only
with --held DIR (outside the repository) and join the corpus as regression inputs once the
engine takes them.

Usage: bound_calls_seeds.py [--held DIR]
"""

import argparse
import os

ROOT = os.path.dirname(os.path.abspath(__file__))

# A list view of 300 x 300 at the scene's corner with items 300 wide; the screen's y runs
# down, so the top item's middle is at (50, 390).
LIST = """call gxui.ListView create
call @2 setContentSize {width=300 height=300}
call @2 setTouchEnabled true
call gxui.Layout create
call @3 setContentSize {width=300 height=200}
call @3 setTouchEnabled true
call @2 pushBackCustomItem @3
call gxui.Layout create
call @4 setContentSize {width=300 height=200}
call @4 setTouchEnabled true
call @2 pushBackCustomItem @4
call @1 addChild @2
frame
"""

DRAG = """touch began 50 390
frame
touch moved 50 360
frame
touch moved 50 300
frame
touch ended 50 300
frame 3
"""

TWO_MOVES = """call gx.MoveBy create 1 {x=10 y=0}
call gx.MoveBy create 1 {x=0 y=10}
"""

SEEDS = {
    # Callbacks that remove, stop or replace their caller from inside.
    "update-removes-its-node": """call gx.Node create
call @1 addChild @2
call @2 scheduleUpdateWithPriorityLua fn:remove 0
frame 3
""",
    "update-replaces-the-scene": """call gx.Node create
call @1 addChild @2
call @2 scheduleUpdateWithPriorityLua fn:replace 0
frame 3
""",
    "list-tap-removes-the-list": LIST + """call @2 addEventListener fn:remove
touch began 50 390
touch ended 50 390
frame 2
""",
    "list-drag-removes-the-items": LIST + "call @2 addScrollViewEventListener fn:empty\n" + DRAG,
    "list-scrolling-removes-the-list": LIST + "call @2 addScrollViewEventListener fn:remove\n" + DRAG,
    "scroll-view-scrolling-removes-it": """call gxui.ScrollView create
call @2 setContentSize {width=300 height=300}
call @2 setInnerContainerSize {width=300 height=900}
call @2 setTouchEnabled true
call @1 addChild @2
call @2 addEventListener fn:remove
""" + DRAG,
    "item-touch-listener-removes-the-list": LIST + """call @3 addTouchEventListener fn:clear
touch began 50 390
touch ended 50 390
frame 2
""",
    "text-field-insert-removes-it": """call gxui.TextField create "name" "" 20
call @1 addChild @2
call @2 addEventListener fn:remove
call @2 attachWithIME
text "abc"
frame 2
""",
    "skin-node-listener-removes-it-in-set-source": """call gx.SkinNode create
call @1 addChild @2
call @2 setSource "figure"
call @2 setEventListener fn:remove
call @2 setSource "figure"
frame 2
""",
    "call-func-stops-its-node": """call gx.Node create
call @1 addChild @2
call gx.CallFunc create fn:stop
call gx.DelayTime create 0.01
call gx.Sequence create {@4 @3 @4}
call @2 runAction @5
frame 4
""",
    "touch-listener-released-from-inside": """call gx.Layer create
call @1 addChild @2
keep @2
call gx.EventListenerTouchOneByOne create
call @3 registerScriptHandler fn:release 40
call @0 getEventDispatcher
call @4 addEventListenerWithSceneGraphPriority @3 @2
touch began 100 100
touch ended 100 100
frame 2
""",
    # Arguments the bindings accept and the engine cannot take.
    "push-nil-scene": "call @0 pushScene nil\nframe 2\n",
    "run-nil-scene": "call @0 runWithScene nil\nframe 2\n",
    "replace-nil-scene": "call @0 replaceScene nil\nframe 2\n",
    "speed-nil-inner-action": """call gx.MoveBy create 1 {x=10 y=0}
call gx.Speed create @2 1
call @3 setInnerAction nil
call gx.Node create
call @1 addChild @4
call @4 runAction @3
frame 2
""",
    "sequence-action-past-the-end": TWO_MOVES + """call gx.Sequence create {@2 @3}
call @4 getAction 2
call @4 getAction -1
call @5 getDuration
call @6 getDuration
""",
    "sequence-stopped-while-running": TWO_MOVES + """call gx.Sequence create {@2 @3}
call gx.Node create
call @1 addChild @5
call @5 runAction @4
frame
call @4 stop
frame 3
""",
    "repeat-forever-stopped-while-running": """call gx.MoveBy create 1 {x=10 y=0}
call gx.RepeatForever create @2
call gx.Node create
call @1 addChild @4
call @4 runAction @3
frame
call @3 stop
frame 3
""",
    "move-stopped-while-running": """call gx.MoveBy create 1 {x=10 y=0}
call gx.Node create
call @1 addChild @3
call @3 runAction @2
frame
call @2 stop
frame 3
""",
    "animate-on-a-plain-node": """call gx.SpriteFrame create "cells.png" {x=0 y=0 width=16 height=16}
call gx.Animation createWithSpriteFrames {@2 @2} 0.1
call gx.Animate create @3
call gx.Node create
call @1 addChild @5
call @5 runAction @4
frame 3
""",
    "render-texture-end-without-begin": """call gx.RenderTexture create 64 64
call @1 addChild @2
call @2 endToLua
frame 2
""",
    "particles-total-1e10": """call gx.ParticleSystemQuad create "gravity.plist"
call @2 setTotalParticles 1e10
""",
    "particles-created-with-1e10": "call gx.ParticleSystemQuad createWithTotalParticles 1e10\n",
    "draw-polygon-of-no-points": """call gx.DrawNode create
call @2 drawPolygon {} 0 {r=1 g=0 b=0 a=1} 1 {r=1 g=1 b=1 a=1}
""",
    "cardinal-spline-of-no-points": "call gx.CardinalSplineTo create 0.1 {} 0\n",
    "bezier-of-no-points": "call gx.BezierTo create 0.1 {}\n",
    # Held objects a script can free.
    "scene-camera-cleaned-up": """call @1 removeAllChildrenWithCleanup true
drain
call @0 setProjection 0
call @0 setProjection 1
frame 2
""",
    "scene-camera-removed": """call @1 getDefaultCamera
call @1 removeChild @2
drain
call @0 setProjection 0
frame 2
""",
    "scene-camera-gone-fast-tile-layer": """call @1 removeAllChildrenWithCleanup true
drain
call gxexp.TMXTiledMap create "ortho.tmx"
call @1 addChild @2
frame 2
""",
    "batch-atlas-made-again": """call gx.SpriteBatchNode create "cells.png"
call @1 addChild @2
call @2 getTexture
call gx.Sprite createWithTexture @3
call @2 addChild @4
frame
call @2 initWithTexture @3 10
frame 2
""",
    "menu-item-label-children-removed": """call gx.Label createWithSystemFont "a" "" 12
call gx.MenuItemLabel create @2
call @3 removeAllChildren
drain
call @3 setString "b"
call @3 getLabel
""",
    "menu-emptied-while-touched": """call gx.Label createWithSystemFont "item" "" 40
call gx.MenuItemLabel create @2
call gx.Menu createWithItem @3
call @1 addChild @4
frame
touch began 480 320
call @4 removeAllChildren
drain
touch ended 480 320
frame
""",
    "program-state-node-gone": """call gx.Sprite create "cells.png"
call @2 getGLProgramState
call @1 addChild @2
frame
call @2 removeFromParent
drain
call @3 getNodeBinding
call @4 getPosition
""",
    "attach-node-removed": """call gx.Sprite3D create "binary_01.c3b"
call @1 addChild @2
call @2 getAttachNode "bone1"
call @3 removeFromParent
drain
call @2 getAttachNode "bone1"
call @4 getPosition
call @2 removeAllChildren
drain
call @2 getAttachNode "bone0"
frame
""",
    "fast-tile-layer-children-removed": """call gxexp.TMXTiledMap create "ortho.tmx"
call @1 addChild @2
call @2 getLayer "ground"
call @3 getTileAt {x=1 y=1}
call @3 removeAllChildren
drain
call @3 setTileGID 2 {x=1 y=1}
call @3 getTileAt {x=1 y=1}
frame
""",
    "skin-node-sub-model-removed": """call gx.SkinNode create
call @1 addChild @2
call @2 setSource "figure"
call @2 getChildByName "sword"
call @2 removeAllChildren
drain
call @2 setSource "figure"
frame 2
""",
    "pickable-model-loaded-again": """call gx.PickableModelSprite create
call @1 addChild @2
call @2 loadModel "binary_03.c3b"
frame
call @2 loadModel "binary_04.c3b"
frame 2
""",
    "animate3d-bones-removed": """call gx.Sprite3D create "binary_05.c3b"
call @1 addChild @2
call gx.Animation3D create "binary_05.c3b"
call gx.Animate3D create @3
call @2 runAction @4
frame
call @2 getSkeleton
call @5 removeAllBones
frame 3
""",
    "animate3d-stopped-by-its-node": """call gx.Sprite3D create "binary_05.c3b"
call @1 addChild @2
call gx.Animation3D create "binary_05.c3b"
call gx.Animate3D create @3
call @2 runAction @4
frame
call @2 stopAction @4
call @2 removeFromParent
drain
frame 2
""",
    "bone-parent-of-another-model": """call gx.Sprite3D create "binary_05.c3b"
call gx.Sprite3D create "binary_05.c3b"
call @1 addChild @2
call @1 addChild @3
call @2 getSkeleton
call @3 getSkeleton
call @4 getBoneByIndex 0
call @5 getBoneByIndex 1
call @7 setParent @6
call @2 removeFromParent
drain
frame 2
""",
    "bone-its-own-parent": """call gx.Bone3D create "tip"
call @2 setParent @2
call @2 addChildBone @2
call @2 markWorldDirty
call @2 refreshWorldMatrices
""",
    "scroll-view-inner-container-removed": """call gxui.ScrollView create
call @1 addChild @2
call @2 getInnerContainer
call @2 removeProtectedChild @3
drain
call @2 scrollToTop 0.1 false
frame 2
call @2 removeAllProtectedChildren
call @2 jumpToBottom
frame
""",
    "text-field-parts-removed": """call gxui.TextField create "name" "" 20
call @1 addChild @2
call @2 removeAllProtectedChildren
drain
call @2 attachWithIME
text "x"
frame 2
""",
    "action-target-set-by-script": """call gx.MoveBy create 1 {x=10 y=10}
call gx.Node create
call @1 addChild @3
call @3 runAction @2
call gx.Node create
call @2 setTarget @4
drain
frame 2
""",
    "action-started-with-a-passing-node": """call gx.MoveBy create 1 {x=10 y=10}
call gx.Node create
call @2 startWithTarget @3
drain
call @2 step 0.1
call @2 update 0.5
""",
    "node-parent-set-by-script": """call gx.Node create
call gx.Node create
call @2 setParent @3
drain
call @2 getParent
call @4 getPosition
""",
    "clipping-node-its-own-stencil": """call gx.ClippingNode create
call @1 addChild @2
frame
call @2 setStencil @2
frame
call @2 removeFromParent
call @1 addChild @2
frame
""",
    "skin-node-attached-to-itself": """call gx.SkinNode create
call @2 setSource "figure"
call @2 attachPart @2 "hand_r"
""",
    # What the fuzzer found beside the issues' shapes.
    "action-run-on-two-nodes": """call gx.MoveBy create 1 {x=10 y=0}
call gx.Node create
call @1 addChild @3
call gx.Node create
call @1 addChild @4
call @3 runAction @2
call @4 runAction @2
frame
call @4 removeFromParent
drain
gc
frame 3
""",
    "director-services-set-to-nil": """call @0 setScheduler nil
call @0 setEventDispatcher nil
call @0 setActionManager nil
frame 2
""",
    "list-view-made-with-new": """call gxui.ListView new
call @1 addChild @2
frame 2
call @2 pushBackDefaultItem
frame 2
""",
    "point-array-of-1e10": """call gx.PointArray create 1e10
call @2 addControlPoint {x=1 y=2}
""",
    "scene-its-own-user-object": """call @1 setUserObject @1
call gx.Node create
call @1 addChild @2
call @2 setUserObject @1
""",
    "path-point-never-reverted": """call AStarPath get 1 2
call AStarPath get 3 4
call @3 revert
call @3 revert
""",
    "model-reader-never-destroyed": """call gx.Bundle3D createBundle
call @2 load "absent.c3b"
""",
    "touch-converted-when-nil": """call gx.Node create
call @1 addChild @2
call @2 convertTouchToNodeSpaceAR nil
call @2 convertTouchToNodeSpace nil
""",
    "transition-made-with-new": """call gx.TransitionPageTurn new
call @1 addChild @2
frame 2
""",
    "colours-of-nan-and-past-an-int": """call gx.CameraBackgroundBrush createColorBrush {r=nan g=1e30 b=-1e30 a=1} 1
call gx.DrawNode create
call @1 addChild @3
call @3 drawDot {x=10 y=10} 4 {r=nan g=1e30 b=-1e30 a=inf}
frame
""",
    "list-view-added-to-itself-and-cloned": """call gxui.ListView create
call @1 addChild @2
call @2 addChild @2
call @2 clone
frame
""",
    "animate3d-frames-far-apart": """call gx.Node create
call @1 addChild @2
call gx.Animation3D create "binary_05.c3b"
call gx.Animate3D createWithFrames @3 -2147483647 3
call @2 runAction @4
frame 2
""",
    "edit-box-of-infinite-height": """call gxui.EditBox create {width=1 height=inf} "cells.png"
call @1 addChild @2
frame
""",
    "toggle-shown-item-taken-away": """call gx.Sprite create
call gx.Sprite create
call gx.MenuItemSprite create @2 @3
call gx.MenuItemToggle create @4
call @1 addChild @5
call gx.Sprite create
call gx.Sprite create
call gx.MenuItemSprite create @6 @7
call @5 setSubItems {@8 @8}
call @5 removeAllChildren
drain
gc
call @5 setSelectedIndex 1
frame
""",
    "grid-effect-outlives-its-node": """call gx.NodeGrid create
call @1 addChild @2
call gx.Waves3D create 5 {width=4 height=4} 2 30
keep @3
call @2 runAction @3
frame
call @2 removeFromParent
drain
gc
call @3 setVertex {x=1 y=1} {x=1 y=2 z=3}
call @3 getVertex {x=1 y=1}
""",
    "particle-system-outlives-its-batch": """call gx.Sprite create "cells.png"
call @2 getTexture
call gx.ParticleBatchNode createWithTexture @3 8
call gx.ParticleSystemQuad createWithTotalParticles 4
keep @5
call @5 setTexture @3
call @4 addChild @5
call @1 addChild @4
frame
call @4 removeFromParent
drain
gc
call @5 setTotalParticles 6
call @1 addChild @5
frame 2
""",
    "transition-child-of-its-out-scene": """call gx.Scene create
call gx.TransitionCrossFade create 0.0001 @2
call @1 addChild @3
frame 3
call @3 removeFromParent
frame
""",
    "transition-made-again-while-it-runs": """call gx.Scene create
call gx.TransitionFade create 0.05 @2
call @0 replaceScene @3
frame
call gx.Scene create
call @3 initWithDuration 1 @4
frame 3
""",
    "protected-child-closes-a-loop": """call gx.ProtectedNode create
call gx.Node create
call @3 addChild @2
call @2 addProtectedChild @3
call @1 addChild @3
frame
""",
    "stopped-action-run-on-a-node-only-the-manager-holds": """call gx.Node create
call @1 addChild @2
call gx.MoveBy create 1 {x=10 y=0}
call @2 runAction @3
frame
call @3 stop
call gx.Node create
call @4 runAction @3
drain
frame 3
""",
    "projection-stacks-past-any-count": """call @0 initProjectionMatrixStack 1e12
frame
""",
    "handler-removes-its-node-on-every-event": """call gx.Node create
call @2 registerScriptHandler fn:remove
call @1 addChild @2
frame 2
""",
}

# The harness's reach, which the engine takes.
SEEDS.update({
    "callbacks-with-steps-of-their-own": """call gx.Node create
call @1 addChild @-1
call @-1 registerScriptHandler fn[call @self^ getChildrenCount; call @self getPosition]
call @-1 scheduleUpdateWithPriorityLua fn[call @self^ getPosition; call @0 getScheduler; gc] 0
call gx.EventListenerCustom create "e" fn[call @arg getEventName; call @0 getRunningScene]
call @0 getEventDispatcher
call @-1 addEventListenerWithFixedPriority @-2 1
call @-1 dispatchCustomEvent "e"
call gx.CallFunc create fn[call @arg getPosition; call @arg^ getChildrenCount]
call @gx.Node#1 runAction @-1
frame 2
""",
    "loopback-peers": """call gx.WebSocket create "ws://peer/echo"
call @-1 registerScriptHandler fn[call @self sendString "b"] 0
call @gx.WebSocket#0 registerScriptHandler fn[call @0 getRunningScene] 1
wait
wait
call @gx.WebSocket#0 close
wait
call gx.XMLHttpRequest new
call @-1 registerScriptHandler fn[call @self getAllResponseHeaders]
call @gx.XMLHttpRequest#0 open "GET" "http://peer/page"
call @gx.XMLHttpRequest#0 send
wait
call CLuaSessionManager getInstance
call @-1 createSession fn[call @0 getRunningScene] 1 "127.0.0.1:rmi"
wait
call gxexp.AudioEngine play2d "tone.wav"
wait
""",
    "scene-stack-keeps-one-scene": """call @0 popScene
call @0 popScene
call @0 popToSceneStackLevel 0
frame
call gx.Scene create
call @0 pushScene @-1
frame
call @0 popToSceneStackLevel 1
frame 2
""",
    "script-retains-let-go-at-the-end": """call gx.Node create
call @-1 retain
call @-1 retain
call @-1 release
call @1 addChild @-1
call @-1 autorelease
drain
frame
""",
})

# The reach of the calls that run scripts inside the engine's loops and resets: enumerations,
# typing into edit boxes, focus moved by the direction keys, announced animation frames,
# cloned widgets, the soft restart and the Director's restart with a reset listener. Their
# callbacks only read, which the engine takes.
SEEDS.update({
    "enumeration-callbacks-that-read": """call gx.Node create
call @-1 setName "node"
call gx.Node create
call gx.Node create
call @1 addChild @-1
call @-1 addChild @-2
call @-1 addChild @-3
call @-1 enumerateChildren ".*" fn[call @arg getName; call @self getChildrenCount]
call @1 enumerateChildren "//node" fn[call @arg^ getName]
frame
""",
    # The first box opened by the script, typed into and left by its return key, the second
    # opened by a tap (the screen's y runs down).
    "typing-into-two-edit-boxes": """call gxui.EditBox create {width=200 height=40} "cells.png"
call @-1 setPosition {x=480 y=320}
call @1 addChild @-1
call @-1 registerScriptEditBoxHandler fn[call @arg getText]
call gxui.EditBox create {width=200 height=40} "cells.png"
call @-1 setPosition {x=480 y=200}
call @1 addChild @-1
call @-1 registerScriptEditBoxHandler fn[call @arg getText]
frame
call @gxui.EditBox#0 touchDownAction @gxui.EditBox#0 2
text "ab"
text "\n"
touch began 480 440
touch ended 480 440
text "c"
frame
""",
    "focus-moved-by-the-direction-keys": """call gxui.HBox create
call @-1 setContentSize {width=960 height=640}
call @1 addChild @-1
call gxui.Button create
call @-1 setFocusEnabled true
call @-2 addChild @-1
call gxui.Button create
call @-1 setFocusEnabled true
call @-3 addChild @-1
call @-2 setFocused true
call gxui.Widget enableDpadNavigation true
call gx.EventListenerFocus create
call @-1 registerScriptHandler fn[call @arg isFocused]
call @0 getEventDispatcher
call @-1 addEventListenerWithFixedPriority @-2 1
key 160
key 159
frame
""",
    # A step shows the last two frames at once: the first is announced while the second waits.
    "animation-frames-announced": """call gx.SpriteFrame create "cells.png" {x=0 y=0 width=16 height=16}
call gx.AnimationFrame create @-1 1 {}
call gx.AnimationFrame create @-2 1 {step=1}
call gx.Animation create {@-2 @-1 @-1} 0.001
call gx.Animate create @-1
call gx.Sprite create "cells.png"
call @1 addChild @-1
call @-1 runAction @-2
call gx.EventListenerCustom create "GXAnimationFrameDisplayedNotification" fn[call @gx.Animate#0 getCurrentFrameIndex]
call @0 getEventDispatcher
call @-1 addEventListenerWithFixedPriority @-2 1
frame 3
""",
    "cloned-button-with-listeners": """call gxui.Button create
call @-1 setTouchEnabled true
call @-1 ignoreContentAdaptWithSize false
call @-1 setContentSize {width=960 height=640}
call @-1 setPosition {x=480 y=320}
call @-1 addTouchEventListener fn[call @arg getName]
call @-1 addClickEventListener fn[call @arg getName]
call @-1 clone
call @1 addChild @-2
call @1 addChild @-1
frame
touch began 480 320
touch ended 480 320
frame
""",
    # The soft restart (a new script state and pool after it) and then the Director's restart,
    # each heard by a reset listener.
    "restarts-heard-by-a-reset-listener": """call gx.EventListenerCustom create "director_reset" fn[call @0 getRunningScene]
call @0 getEventDispatcher
call @-1 addEventListenerWithFixedPriority @-2 1
call gx.Node create
call @1 addChild @-1
purge
frame 2
call gx.Sprite create "cells.png"
call @1 addChild @-1
call gx.EventListenerCustom create "director_reset" fn[call @0 getRunningScene]
call @0 getEventDispatcher
call @-1 addEventListenerWithFixedPriority @-2 1
call @0 restart
frame
call gx.Sprite create "cells.png"
call @1 addChild @-1
frame
""",
})

# Found by the widened fuzzer on the code before the held-object and callout mends (the
# seven classes its reach was measured by); each breaks that code and passes once the mends
# land.
SEEDS.update({
    # An item's enter handler removes the layout, held by the tree alone, that is adding it.
    "callout-enter-handler-removes-the-layout-adding-it": """call gxui.Layout create
call @1 addChild @-1
drain
call gx.Node create
call @-1 registerScriptHandler fn[call @self^ removeFromParent]
call @-2 addChild @-1
""",
    # A render texture freed (the pool cleared) while its save waits in the frame's queue.
    "draw-render-texture-freed-with-its-save-queued": """call gx.RenderTexture create 16 16
call @-1 saveToFile "shot.png" true
drain
frame
""",
    # A save's callback, run while the frame draws, removes the render texture it saves.
    "draw-save-callback-removes-its-render-texture": """call gx.RenderTexture create 16 16
call @1 addChild @-1
call @-1 saveToFile "shot.png" true fn[call @arg removeFromParent]
drain
frame
""",
    # The inner action of a running speed is run on a second node, which goes.
    "inner-action-of-a-running-speed-run-on-a-second-node": """call gx.FadeOut create 1
call gx.Speed create @-1 2
call gx.Node create
call @1 addChild @-1
call @-1 runAction @-2
call gx.Node create
call @-1 runAction @-4
frame 3
""",
    # A grid and the scene hold each other (the scene's child, its target): the visit never
    # ends.
    "loop-node-grid-targets-its-parent": """call gx.NodeGrid create
call @-1 setTarget @1
call @1 addChild @-1
frame
""",
    # An exit handler steps the frame loop from inside the scene switch at the input's end.
    "reentrant-frame-exit-handler-steps-the-frame-loop": """call gx.Node create
call @-1 registerScriptHandler fn[frame]
call @1 addChild @-1
""",
    # A script autoreleases a node it never retained.
    "release-beyond-retains-autorelease-without-retain": """call gx.Node create
call @1 addChild @-1
call @-1 autorelease
drain
frame
""",
    # A node's handler empties its parent: the parent's removal walk calls it again from the
    # node's exit, without end.
    "walk-exit-handler-empties-its-parent": """call gx.Node create
call @-1 registerScriptHandler fn:clear
call @1 addChild @-1
""",
    # A text field's exit handler removes it while the scene's exit walks its protected
    # children.
    "walk-exit-handler-removes-its-protected-node": """call gxui.TextField create "name" "" 20
call @1 addChild @2
frame 2
call @2 registerScriptHandler fn:remove
""",
})

# A save asked from the after-draw event waits for the next frame's render; the texture it
# saves is removed meanwhile.
# A save asked from a save's callback, while the frame draws: its command runs or goes with
# that frame's render, and so does its hold on the texture.
SEEDS["save-asked-from-its-own-callback"] = """call gx.RenderTexture create 16 16
call @1 addChild @-1
call @-1 saveToFile "shot.png" true fn[call @self saveToFile "shot.png" true]
frame 3
call @-1 removeFromParent
frame 2
"""
SEEDS["save-asked-after-the-frame-drew"] = """call gx.RenderTexture create 16 16
call @1 addChild @-1
call gx.EventListenerCustom create "director_after_draw" fn[call @gx.RenderTexture#0 saveToFile "shot.png" true; call @gx.RenderTexture#0 removeFromParent]
call @0 getEventDispatcher
call @-1 addEventListenerWithFixedPriority @-2 1
frame 3
"""

# Numbers past an int, which the fuzz build's sanitizer catches as they convert: a listener's
# handler type and a text's system font size.
SEEDS["listener-handler-type-past-an-int"] = """call gx.EventListenerTouchOneByOne create
call @-1 registerScriptHandler fn:nop -1e+10
call @-1 registerScriptHandler fn:nop nan
"""
SEEDS["text-font-size-of-nan-and-past-an-int"] = """call gxui.Text create "a" "" nan
call gxui.Text create "a" "" 4294967296
call @1 addChild @-1
frame
"""

# A custom listener releases the event it gets, which the script never retained: the call's
# hold on the event, which lives on the dispatcher's stack, went to the release pool.
SEEDS["release-of-an-event-on-the-stack"] = """call gx.EventListenerCustom create "e" fn[call @self release]
call @0 getEventDispatcher
call @-1 addEventListenerWithFixedPriority @-2 1
call @-1 dispatchCustomEvent "e"
drain
"""

# A render texture begun by a script and never ended: the renderer's group stays pushed, and
# a texture saved after it leaks with its save. The fuzzer's leak check found it on the mended
# code; it leaks there still.
SEEDS["render-texture-begun-and-never-ended"] = """call gx.RenderTexture create 16 16
call @-1 begin
frame
call gx.RenderTexture create 16 16
call @-1 saveToFile "shot.png" true
frame 2
"""

# A timer's visit queues the slider's drawing between frames, then the script empties the
# scene: the slider's parts were freed under their queued commands.
SEEDS["visit-from-a-timer-then-removal-before-the-render"] = """frame
call gxui.Layout create
call @1 addChild @-1
call gxui.Slider create "cells.png" "page.png"
call @-1 setTouchEnabled true
call @-1 setContentSize 2
call @3 getGroupName
call @-1 setPosition @17
call @-2 addChild @-1
call @-1 getScheduler
call @-1 scheduleScriptFunc fn[call @-2 visit; call @arg^^ removeAllChildrenWithCleanup true; call @12 removeAllChildren] 0 false
frame 2
"""

# Found by the fuzzer's reach into enumerations, animations, edit boxes and restarts on the
# code before the walk and reset mends (each kept input cut down by hand to the calls that
# break that code): an enumeration's callback that empties or grows the parent it walks, which
# the walk read reallocated; an announced animation frame whose handler empties the animation's
# frames, which the Animate went on reading; an edit box's began handler that changes the entry
# mode (freeing the host's text control under its own call) or opens the next box (ending this
# edit inside it); a reset listener that replaces the scene the reset then frees while the
# Director still points at it; and the Director's restart after a visit between frames, which
# freed the visited node under the commands the visit had queued.
SEEDS["enumeration-callback-empties-the-parent-it-walks"] = """call gx.Node create
call @-1 setName "node"
call gx.Node create
call @-1 setName "node"
call gx.Node create
call @1 addChild @-1
call @-1 addChild @-2
call @-1 addChild @-3
call @-1 enumerateChildren "node" fn[call @self removeAllChildren]
frame
"""
SEEDS["enumeration-callback-adds-to-the-parent-it-walks"] = """call gx.Node create
call @-1 setName "node"
call gx.Node create
call @-1 setName "node"
call gx.Node create
call @1 addChild @-1
call @-1 addChild @-2
call @-1 addChild @-3
call @-1 enumerateChildren "node" fn[call gx.Node create; call @self addChild @-1; call gx.Node create; call @self addChild @-1; call gx.Node create; call @self addChild @-1]
frame
"""
SEEDS["edit-box-began-handler-changes-the-entry-mode"] = """call gxui.EditBox create {width=200 height=40} "cells.png"
call @1 addChild @-1
call @-1 registerScriptEditBoxHandler fn[call @arg setInputMode 1]
call @2 touchDownAction @2 2
"""
SEEDS["edit-box-began-handler-opens-the-next-box"] = """call gxui.EditBox create {width=200 height=40} "cells.png"
call @-1 setPosition {x=480 y=320}
call @1 addChild @-1
call gxui.EditBox create {width=200 height=40} "cells.png"
call @-1 setPosition {x=480 y=200}
call @1 addChild @-1
call @2 registerScriptEditBoxHandler fn[call @3 touchDownAction @3 2]
call @3 registerScriptEditBoxHandler fn[call @2 touchDownAction @2 2]
frame
call @2 touchDownAction @2 2
text "a"
text "
"
frame
"""
SEEDS["animation-frame-handler-empties-the-frames"] = """call gx.SpriteFrame create "cells.png" {x=0 y=0 width=16 height=16}
call gx.AnimationFrame create @-1 1 {}
call gx.AnimationFrame create @-2 1 {step=1}
call gx.Animation create {@-2 @-1 @-1} 0.001
call gx.Animate create @-1
call gx.Sprite create "cells.png"
call @1 addChild @-1
call @-1 runAction @-2
call gx.EventListenerCustom create "GXAnimationFrameDisplayedNotification" fn[call @gx.Animation#0 setFrames {}]
call @0 getEventDispatcher
call @-1 addEventListenerWithFixedPriority @-2 1
frame 3
"""
SEEDS["reset-listener-replaces-the-scene"] = """call gx.EventListenerCustom create "director_reset" fn[call gx.Scene create; call @0 replaceScene @-1]
call @0 getEventDispatcher
call @-1 addEventListenerWithFixedPriority @-2 1
call @0 restart
frame
"""
SEEDS["restart-after-a-visit-between-frames"] = """call gx.Sprite create "cells.png"
call @1 addChild @-1
call gx.RenderTexture create 16 16
call @-1 begin
call @2 visit
call @-1 endToLua
call @0 restart
frame 2
"""

# A render texture a script begins and lets go of without ending it: the frame ends the begin
# and drops the last hold on the texture, whose begin commands the renderer then reads freed.
# Found by the reach's fuzzer; it breaks the code before the walk and reset mends and today's
# main alike.
SEEDS["render-texture-begun-and-let-go"] = """call gx.RenderTexture create 16 16
call @-1 begin
drain
frame
"""

# A node outside the tree visited into a render texture between frames, then freed by a clear
# of the release pool before the render: the render reads its queued command freed. The
# fuzzer found it on the code before the walk and reset mends; today's main breaks too.
SEEDS["visit-of-a-node-outside-the-tree-then-drain"] = """call gx.RenderTexture create 64 64
call @1 addChild @-1
call gx.Sprite create "cells.png"
call @-2 begin
call @-1 visit
call @-2 endToLua
drain
frame
"""

# Inputs that still break the engine of this branch (see the module's text).
HELD = {"render-texture-begun-and-let-go", "visit-of-a-node-outside-the-tree-then-drain"}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--held", help="where the inputs that still break the engine go")
    options = parser.parse_args()
    folder = os.path.join(ROOT, "bound_calls", "seeds")
    os.makedirs(folder, exist_ok=True)
    for name, text in SEEDS.items():
        if name in HELD:
            if options.held:
                os.makedirs(options.held, exist_ok=True)
                with open(os.path.join(options.held, name), "w", encoding="utf-8") as f:
                    f.write(text)
            path = os.path.join(folder, name)
            if os.path.exists(path):
                os.remove(path)
            continue
        with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
            f.write(text)


if __name__ == "__main__":
    main()
