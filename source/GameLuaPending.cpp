// Every script function, and every native entry of the other concerns, whose body
// is not written yet. Each raises a LuaException that names it, so a script that
// calls one fails with a clear reason instead of acting wrongly. Whoever writes a
// function deletes it here and writes it in the source file of its concern.
#include <GameLua.h>

#include <lang/Format.h>
#include <lua/LuaException.h>

namespace
{

[[noreturn]] void notAvailable(const char* name)
{
	lang::throwError<lua::LuaException>(lua::LuaException(lang::Format("{0} is not available yet", name)));
}

} // namespace

// Script functions, in registration order

void GameLua::setBGColor(float, float, float)
{
	notAvailable("setBGColor");
}

void GameLua::createBoxLua(lang::String, lang::String, float, float, float, float, float, float, float, bool, bool, float)
{
	notAvailable("createBox");
}

void GameLua::createCircleLua(lang::String, lang::String, float, float, float, float, float, float, bool, float)
{
	notAvailable("createCircle");
}

void GameLua::createPolygonLua(lang::String, lang::String, float, float, float, float, float, float, float, bool, bool, float)
{
	notAvailable("createPolygon");
}

int GameLua::createJointLua(lua::LuaState*)
{
	notAvailable("createJoint");
}

int GameLua::setJointParameters(lua::LuaState*)
{
	notAvailable("setJointParameters");
}

void GameLua::checkJointLimits(lang::String)
{
	notAvailable("checkJointLimits");
}

void GameLua::destroyJointLua(lang::String)
{
	notAvailable("destroyJoint");
}

void GameLua::createThemeSprite(lang::String, lang::String, float, float, float, float, float, float)
{
	notAvailable("createThemeSprite");
}

void GameLua::removeThemeSprite(lang::String, float)
{
	notAvailable("removeThemeSprite");
}

void GameLua::modifyThemeSprite(lang::String, float, float, float, float, float, float)
{
	notAvailable("modifyThemeSprite");
}

void GameLua::clearVertices()
{
	notAvailable("clearVertices");
}

void GameLua::addVertex(float, float)
{
	notAvailable("addVertex");
}

void GameLua::applyImpulse(lang::String, float, float, float, float)
{
	notAvailable("applyImpulse");
}

void GameLua::applyForce(lang::String, float, float, float, float)
{
	notAvailable("applyForce");
}

void GameLua::setPosition(lang::String, float, float)
{
	notAvailable("setPosition");
}

void GameLua::setRotation(lang::String, float)
{
	notAvailable("setRotation");
}

void GameLua::setVelocity(lang::String, float, float)
{
	notAvailable("setVelocity");
}

void GameLua::setAngularVelocity(lang::String, float)
{
	notAvailable("setAngularVelocity");
}

void GameLua::setPhysicsSimulationScale(float)
{
	notAvailable("setPhysicsSimulationScale");
}

void GameLua::setPhysicsEnabled(bool)
{
	notAvailable("setPhysicsEnabled");
}

bool GameLua::isPhysicsEnabled()
{
	notAvailable("isPhysicsEnabled");
}

void GameLua::setTopLeft(float, float)
{
	notAvailable("setTopLeft");
}

void GameLua::removeObject(lang::String)
{
	notAvailable("removeObject");
}

void GameLua::setWorldScale(float)
{
	notAvailable("setWorldScale");
}

void GameLua::drawRect(float, float, float, float, float, float, float, float, bool)
{
	notAvailable("drawRect");
}

void GameLua::drawTexturedRect(lang::String, float, float, float, float, bool)
{
	notAvailable("drawTexturedRect");
}

int GameLua::setRenderState(lua::LuaState*)
{
	notAvailable("setRenderState");
}

void GameLua::loadLevel(lang::String)
{
	notAvailable("loadLevel");
}

void GameLua::loadLevelFile(lang::String, lang::String)
{
	notAvailable("loadLevelFile");
}

int GameLua::getLoadStatus(lua::LuaState*)
{
	notAvailable("getLoadStatus");
}

void GameLua::saveLevel(lang::String)
{
	notAvailable("saveLevel");
}

void GameLua::drawGame()
{
	notAvailable("drawGameNative");
}

void GameLua::drawBackground()
{
	notAvailable("drawBackgroundNative");
}

void GameLua::drawLayer(float)
{
	notAvailable("drawLayer");
}

void GameLua::drawParticles()
{
	notAvailable("drawParticlesNative");
}

void GameLua::clearParticles()
{
	notAvailable("clearParticlesNative");
}

void GameLua::setSprite(lang::String, lang::String)
{
	notAvailable("setSprite");
}

void GameLua::setMaterial(lang::String, lang::String)
{
	notAvailable("setMaterial");
}

void GameLua::setTexture(lang::String, lang::String)
{
	notAvailable("setTexture");
}

void GameLua::setTheme(lang::String)
{
	notAvailable("setTheme");
}

void GameLua::setSleeping(lang::String, bool)
{
	notAvailable("setSleeping");
}

void GameLua::drawLine2D(float, float, float, float, float, float, float, float, float)
{
	notAvailable("drawLine2D");
}

void GameLua::drawForegroundNative()
{
	notAvailable("drawForegroundNative");
}

void GameLua::setObjectParameter(lang::String, float, float)
{
	notAvailable("setObjectParameter");
}

void GameLua::clipText(lang::String, lang::String, float)
{
	notAvailable("clipText");
}

void GameLua::startNewTrajectory()
{
	notAvailable("startNewTrajectory");
}

void GameLua::addToTrajectory(float, float, float)
{
	notAvailable("addToTrajectory");
}

void GameLua::addPuffToTrajectory(float, float, float)
{
	notAvailable("addPuffToTrajectory");
}

void GameLua::setLevelLimits(float, float, float, float)
{
	notAvailable("setLevelLimits");
}

float GameLua::getAngle(lang::String)
{
	notAvailable("getAngle");
}

int GameLua::getWorldPoint(lua::LuaState*)
{
	notAvailable("getWorldPoint");
}

int GameLua::getLocalPoint(lua::LuaState*)
{
	notAvailable("getLocalPoint");
}

void GameLua::setMaxTranslation(float)
{
	notAvailable("setMaxTranslation");
}

// Native entries of the physics world, the platform services, levels and objects

void GameLua::BeginContact(b2Contact*)
{
	notAvailable("BeginContact");
}

bool GameLua::ShouldCollide(b2Fixture*, b2Fixture*)
{
	notAvailable("ShouldCollide");
}

void GameLua::loadLevelFileOnline(lang::String, lang::String)
{
	notAvailable("loadLevelFileOnline");
}

b2Body* GameLua::getBody(const lang::String&)
{
	notAvailable("getBody");
}

b2Body* GameLua::createBox(RenderObjectData*, const lang::String&, float, float, float, float, float, float, float)
{
	notAvailable("createBox");
}

b2Body* GameLua::createPolygon(RenderObjectData*, const lang::String&, float, float, float, float, float, float, float)
{
	notAvailable("createPolygon");
}

b2Body* GameLua::createCircle(RenderObjectData*, const lang::String&, float, float, float, float, float, float)
{
	notAvailable("createCircle");
}

