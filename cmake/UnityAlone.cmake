# The library sources compiled alone in a unity build (VEXHOLD_UNITY_BUILD): each defines a helper in an
# anonymous namespace (a log tag, a constant, a small function) under a name an earlier source of its
# library also uses, which in one unit would clash or, for a function, quietly overload the other. With
# these left out, all the other sources of a library compile as one unit, however the batches fall; a
# new source that clashes joins the list.
set(VEXHOLD_UNITY_ALONE_LIBRARY_SOURCES
    engine/nodes/GESpriteBatchNode.cpp
    engine/nodes/GESpriteFrame.cpp
    engine/particles/GEParticleSystem.cpp
    engine/render/GEMatrixStack.cpp
    engine/render/GETextureAtlas.cpp
    engine/text/GELabelBMFont.cpp
    engine/text/GEMenuItemSprite.cpp
    libs/GK_Library/Image.cpp
    libs/GK_Library/NetConnect.cpp
    libs/GK_Library/Texture.cpp
    Classes/Hollin/battle/BuildLayout.cpp
    Classes/Hollin/battle/MissionEnd.cpp
    Classes/Hollin/buildings/BuildBase.cpp
    Classes/Hollin/buildings/Trap.cpp
    Classes/Hollin/data/CardRewards.cpp
    Classes/Hollin/dialogs/ArenaRegistDlg.cpp
    Classes/Hollin/dialogs/RedeemCodeDlg.cpp
    Classes/Hollin/dialogs/RetrySendDataToServerReqDlg.cpp
    Classes/Hollin/scene/SkillDescDialog.cpp
    Classes/Hollin/hud/ArenaLeaderboard.cpp
    Classes/Hollin/hud/CardSprite.cpp
    Classes/Hollin/hud/CrystalsConvertGroup.cpp
    Classes/Hollin/hud/PayDialog.cpp
    Classes/Hollin/online/DataInterface.cpp
    Classes/Hollin/online/LoginServer.cpp
    Classes/Hollin/battle/ServiceEvents.cpp
    Classes/Hollin/battle/ShareDelegate.cpp
    Classes/Hollin/scene/AchievementScene.cpp
    Classes/Hollin/scene/CardScene.cpp
    Classes/Hollin/scene/GalleryScene.cpp
    Classes/Hollin/scene/GameScene.cpp
    Classes/Hollin/scene/GuardTowerDrag.cpp
    Classes/Hollin/scene/GuardTowerScene.cpp
    Classes/Hollin/scene/HeroPayScene.cpp
    Classes/Hollin/scene/LoginScene.cpp
    Classes/Hollin/scene/UpgradeScene.cpp
    Classes/Hollin/script/Gate.cpp
    Classes/Hollin/script/Teach.cpp
    Classes/Hollin/units/Farmer.cpp
)
list(TRANSFORM VEXHOLD_UNITY_ALONE_LIBRARY_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/)
