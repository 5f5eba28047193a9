#pragma once
// The packs' link label: a label that opens its address when clicked and
// shows the address in the status bar while the mouse is over it. What
// opening and showing mean is the loading library's own: it sets the
// process-wide hooks as it loads; without them the label does nothing.
#include <string>
#include "StdCtrls.h"

struct TLinkHooks {
  void (*OpenAddress)(const std::string& address) = nullptr;
  void (*OpenInTaskView)(const std::string& address) = nullptr;
  // A click on a link: the hook decides by the address and the keys held.
  void (*OpenLink)(const std::string& address) = nullptr;
  void (*ShowText)(const std::string& text) = nullptr;
  void (*HideText)() = nullptr;
};
TLinkHooks& LinkHooks();

class TLinkLabel : public TCustomLabel {
public:
  // Underlined in the link colour, with the hand cursor.
  explicit TLinkLabel(TComponent* owner);
  // The address the label opens; the caption when empty.
  std::string Link;
  std::string Address() const { return Link.empty() ? Caption() : Link; }
  void Click() override;
  void Dispatch(TMessage& m) override;
};
