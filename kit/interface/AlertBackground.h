// SPDX-License-Identifier: MIT
// An alert's panel: the stripe on the left and the icon of its type.
#ifndef KIT_INTERFACE_ALERT_BACKGROUND_H
#define KIT_INTERFACE_ALERT_BACKGROUND_H

#include <InterfaceDefs.h>
#include <View.h>

namespace kit {

class AlertBackground : public BView {
public:
	AlertBackground(BRect frame, alert_type type);
	void Draw(BRect update) override;

private:
	alert_type fType;
};

} // namespace kit

#endif
