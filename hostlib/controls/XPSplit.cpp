#include "XPSplit.h"
#include "XPControls.h"
#include "XPTypes.h"

TXPSplitter::TXPSplitter(TComponent* owner) : TSplitter(owner) { LoadUpDownImageSet(); }

void TXPSplitter::Paint() {
  if (OnPaint) return OnPaint(this);
  TCanvas* c = Canvas();
  if (!Transparent) {
    c->Brush()->SetStyle(TBrushStyle::bsSolid);
    c->Brush()->SetColor(UseDefaultColor ? XPColors().XPFaceColor : Color());
    c->FillRect(ClientRect());
    if (Beveled) {
      // The bevel runs past both ends so only its long sides show.
      RECT r = ClientRect();
      if (Align() == alLeft || Align() == alRight) r.top -= 2, r.bottom += 2;
      else r.left -= 2, r.right += 2;
      DrawEdge(c->Handle(), &r, BDR_RAISEDOUTER, BF_RECT | BF_SOFT);
    }
  }
  if (DrawNotch) DrawGripDots(c, Width(), Height(), Width() < Height(), 9);
}
