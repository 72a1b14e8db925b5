#pragma once
// The engine's umbrella header: everything a game or a tool needs, included as a user of the engine
// would. Area headers can still be included one by one.

// base
#include "base/GEArray.h"
#include "base/GEAutoreleasePool.h"
#include "base/GEDictionary.h"
#include "base/GEGeometry.h"
#include "base/GEInteger.h"
#include "base/GENotificationCenter.h"
#include "base/GEObject.h"
#include "base/GESet.h"
#include "base/GEString.h"
#include "base/ZipUtils.h"
#include "base/base64.h"
#include "base/geArray.h"

// platform
#include "platform/GEEGLViewProtocol.h"
#include "platform/GEFileUtils.h"
#include "platform/GEImage.h"
#include "platform/GELog.h"
#include "platform/GEPNGFile.h"
#include "platform/GEPropertyList.h"
#include "platform/GETextRasterizer.h"
#include "platform/GETouch.h"
#include "platform/GEUserDefault.h"

// render
#include "render/GEAffineTransform.h"
#include "render/GECamera.h"
#include "render/GEGLProgram.h"
#include "render/GEGLStateCache.h"
#include "render/GEMatrixMath.h"
#include "render/GEMatrixStack.h"
#include "render/GEShaderCache.h"
#include "render/GEShaders.h"
#include "render/GETexture2D.h"
#include "render/GETextureCache.h"
#include "render/GETextureAtlas.h"
#include "render/GETexturePVR.h"
#include "render/GETypes.h"

// nodes
#include "nodes/GEAnimation.h"
#include "nodes/GEAnimationCache.h"
#include "nodes/GEAtlasNode.h"
#include "nodes/GEConfiguration.h"
#include "nodes/GEDirector.h"
#include "nodes/GELayer.h"
#include "nodes/GENode.h"
#include "nodes/GEProtocols.h"
#include "nodes/GEScene.h"
#include "nodes/GEScheduler.h"
#include "nodes/GESprite.h"
#include "nodes/GESpriteBatchNode.h"
#include "nodes/GESpriteFrame.h"
#include "nodes/GESpriteFrameCache.h"

// actions
#include "actions/GEAction.h"
#include "actions/GEActionCamera.h"
#include "actions/GEActionColor.h"
#include "actions/GEActionComposition.h"
#include "actions/GEActionEase.h"
#include "actions/GEActionInstant.h"
#include "actions/GEActionManager.h"
#include "actions/GEActionMotion.h"
#include "actions/GETransition.h"

// particles
#include "particles/GEParticleSystem.h"
#include "particles/GEParticleSystemQuad.h"

// text
#include "text/GEBMFontConfiguration.h"
#include "text/GEIMEDelegate.h"
#include "text/GEIMEDispatcher.h"
#include "text/GELabelAtlas.h"
#include "text/GELabelBMFont.h"
#include "text/GELabelTTF.h"
#include "text/GEMenu.h"
#include "text/GEMenuItem.h"
#include "text/GEMenuItemImage.h"
#include "text/GEMenuItemSprite.h"
#include "text/GEMenuItemToggle.h"
#include "text/GETextFieldTTF.h"
