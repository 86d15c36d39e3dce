// Stand-in for the UI Box2D's testbed scenes build their controls with: the calls they
// make, each answering that the control was not touched. The runner never shows a
// scene's controls, so none of these is called; they are here for the scenes to compile
// and link unchanged.
#ifndef BOX2DTESTBED_IMGUI_IMGUI_H
#define BOX2DTESTBED_IMGUI_IMGUI_H

struct ImVec2
{
	ImVec2() : x(0.0f), y(0.0f) {}
	ImVec2(float x_, float y_) : x(x_), y(y_) {}
	float x, y;
};

#define IM_ARRAYSIZE(array) (static_cast<int>(sizeof(array) / sizeof(*(array))))

typedef int ImGuiWindowFlags;
typedef int ImGuiComboFlags;

enum
{
	ImGuiWindowFlags_NoResize = 1 << 1,
	ImGuiWindowFlags_NoMove = 1 << 2
};

namespace ImGui
{

bool Begin(const char* name, bool* open = nullptr, ImGuiWindowFlags flags = 0);
void End();
void SetNextWindowPos(const ImVec2& position);
void SetNextWindowSize(const ImVec2& size);
float GetWindowWidth();
void PushItemWidth(float width);
void PopItemWidth();
void Separator();
void SetItemDefaultFocus();
void Text(const char* format, ...);
bool Button(const char* label);
bool Checkbox(const char* label, bool* value);
bool RadioButton(const char* label, bool active);
bool RadioButton(const char* label, int* value, int button);
bool SliderFloat(const char* label, float* value, float low, float high, const char* format = "%.3f");
bool SliderInt(const char* label, int* value, int low, int high, const char* format = "%d");
bool BeginCombo(const char* label, const char* preview, ImGuiComboFlags flags = 0);
void EndCombo();
bool Selectable(const char* label, bool selected = false);

} // namespace ImGui

#endif
