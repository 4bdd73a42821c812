// The kit's way into the insides its public classes keep private: a window's port, a view's
// state, a menu's and an alert's data. The kit and its test driver include this; the game
// cannot (it sees platform/include alone).
#ifndef KIT_INTERFACE_INSIDE_H
#define KIT_INTERFACE_INSIDE_H

#include <Alert.h>
#include <Menu.h>
#include <View.h>
#include <Window.h>

namespace kit {

struct Inside {
	static WindowPort& Port(const BWindow* window) { return window->Port(); }
	static ViewState& State(const BView* view) { return view->State(); }
	static MenuData& Data(const BMenu* menu) { return menu->Data(); }
	static AlertData& Data(const BAlert* alert) { return alert->Data(); }
};

inline WindowPort& PortOf(const BWindow* window)
{
	return Inside::Port(window);
}
inline ViewState& StateOf(const BView* view)
{
	return Inside::State(view);
}
inline MenuData& DataOf(const BMenu* menu)
{
	return Inside::Data(menu);
}
inline AlertData& DataOf(const BAlert* alert)
{
	return Inside::Data(alert);
}

}  // namespace kit

#endif
