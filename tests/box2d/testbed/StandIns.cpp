// What Box2D's testbed scenes reach of the window, the UI and the drawing, headless: the
// debug drawing the scenes and the world draw through takes every call and shows nothing,
// no key is ever held, and no control is ever touched (include/ holds the headers).
#include "draw.h"

#include "imgui/imgui.h"

DebugDraw g_debugDraw;
Camera g_camera;
GLFWwindow* g_mainWindow = nullptr;

int glfwGetKey(GLFWwindow*, int)
{
	return GLFW_RELEASE;
}

DebugDraw::DebugDraw() : m_showUI(false), m_points(nullptr), m_lines(nullptr), m_triangles(nullptr) {}
DebugDraw::~DebugDraw() {}
void DebugDraw::Create() {}
void DebugDraw::Destroy() {}
void DebugDraw::DrawPolygon(const b2Vec2*, int32, const b2Color&) {}
void DebugDraw::DrawSolidPolygon(const b2Vec2*, int32, const b2Color&) {}
void DebugDraw::DrawCircle(const b2Vec2&, float, const b2Color&) {}
void DebugDraw::DrawSolidCircle(const b2Vec2&, float, const b2Vec2&, const b2Color&) {}
void DebugDraw::DrawSegment(const b2Vec2&, const b2Vec2&, const b2Color&) {}
void DebugDraw::DrawTransform(const b2Transform&) {}
void DebugDraw::DrawPoint(const b2Vec2&, float, const b2Color&) {}
void DebugDraw::DrawString(int, int, const char*, ...) {}
void DebugDraw::DrawString(const b2Vec2&, const char*, ...) {}
void DebugDraw::DrawAABB(b2AABB*, const b2Color&) {}
void DebugDraw::Flush() {}

namespace ImGui
{

bool Begin(const char*, bool*, ImGuiWindowFlags)
{
	return false;
}
void End() {}
void SetNextWindowPos(const ImVec2&) {}
void SetNextWindowSize(const ImVec2&) {}
float GetWindowWidth()
{
	return 0.0f;
}
void PushItemWidth(float) {}
void PopItemWidth() {}
void Separator() {}
void SetItemDefaultFocus() {}
void Text(const char*, ...) {}
bool Button(const char*)
{
	return false;
}
bool Checkbox(const char*, bool*)
{
	return false;
}
bool RadioButton(const char*, bool)
{
	return false;
}
bool RadioButton(const char*, int*, int)
{
	return false;
}
bool SliderFloat(const char*, float*, float, float, const char*)
{
	return false;
}
bool SliderInt(const char*, int*, int, int, const char*)
{
	return false;
}
bool BeginCombo(const char*, const char*, ImGuiComboFlags)
{
	return false;
}
void EndCombo() {}
bool Selectable(const char*, bool)
{
	return false;
}

} // namespace ImGui
