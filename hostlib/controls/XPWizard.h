#pragma once
// The frame every model wizard and the wizard chooser run their pages in:
// a caption band (page caption, instructions and picture) over the pages
// of a flat-tab page control, and a bar of Cancel, Back, Next and Finish.
// The frame keeps the buttons and band in step with the page and routes
// the buttons, Return and Escape into page steps and events.
#include <functional>
#include <memory>
#include <string>
#include "ExtCtrls.h"
#include "ImgList.h"
#include "StdCtrls.h"

class TXPBitBtn;
class TXPExtPanel;
class TXPPageControl;

using TPageChangingEvent = std::function<void(TObject* sender, int oldPage, int& newPage)>;
using TPageChangedEvent = std::function<void(TObject* sender, int oldPage, int newPage)>;
using TOnFinishedEnabled = std::function<void(TObject* sender, bool& finishEnabled)>;

class TXPWizard : public TPanel {
public:
  enum TButton { wbCancel, wbBack, wbNext, wbFinish, wbCount };
  explicit TXPWizard(TComponent* owner);
  ~TXPWizard() override;

  bool CaptionOnFirstPage() const { return captionOnFirst_; }
  void SetCaptionOnFirstPage(bool v);
  bool CaptionOnLastPage() const { return captionOnLast_; }
  void SetCaptionOnLastPage(bool v);
  TXPPageControl* PageControl() const { return pageControl_; }
  void SetPageControl(TXPPageControl* v);
  TCustomImageList* CaptionImages() const { return captionImages_; }
  void SetCaptionImages(TCustomImageList* v);
  TAlignment CaptionImageAlignment() const { return imageAlignment_; }
  void SetCaptionImageAlignment(TAlignment v);
  int CaptionImageWidth() const { return imageWidth_; }
  void SetCaptionImageWidth(int v);
  int CaptionTextOffset() const { return textOffset_; }
  void SetCaptionTextOffset(int v);
  // "&Cancel", "< &Back", "&Next >", "&Finish" after construction.
  const std::string& ButtonCaption(TButton b) const { return captions_[b]; }
  void SetButtonCaption(TButton b, const std::string& text);
  TXPBitBtn* Button(TButton b) const { return buttons_[b]; }
  TStringList* PageCaptions() { return &pageCaptions_; }
  TStringList* PageInstructions() { return &pageInstructions_; }
  int CurrentPage() const;
  void SetCurrentPage(int v);
  void StepPage(int delta);
  void NextPage() { StepPage(1); }
  void UpdateState();
  void PlaceButtons();

  bool CancelAllowed = true, BackAllowed = true, NextAllowed = true, FinishAllowed = true;
  bool FinishAlwaysEnabled = false;
  TNotifyEvent OnBackClick, OnNextClick, OnFinshClick, OnCancelClick;
  TPageChangingEvent OnPageChanging;
  TPageChangedEvent OnPageChanged;
  TOnFinishedEnabled OnFinishedEnabled;

  // The parts, for those who look at them.
  TXPExtPanel* CaptionBand() const { return band_; }
  TXPExtPanel* ButtonBar() const { return bar_; }
  TXPExtPanel* PageHost() const { return host_; }
  TImage* CaptionPicture() const { return picture_; }
  TLabel* CaptionLabel() const { return captionLabel_; }
  TLabel* InstructionsLabel() const { return instructionsLabel_; }

  void Dispatch(TMessage& m) override;
  void Loaded() override;

protected:
  void CreateParams(TCreateParams& params) override;
  void Notification(TComponent* component, TOperation operation) override;
  void Resize() override;

private:
  void ButtonClick(TButton b);
  void LayOutBand();
  void UpdateBandVisibility();
  void ShowCaptionImage(int page);
  void RealignAll();
  void ShowingOnScreen();
  void DialogKey(TMessage& m);
  TXPPageControl* pageControl_ = nullptr;
  TCustomImageList* captionImages_ = nullptr;
  TAlignment imageAlignment_ = taRightJustify;
  int imageWidth_ = 214, textOffset_ = 16;
  bool captionOnFirst_ = true, captionOnLast_ = true, partsCreated_ = false;
  std::string captions_[wbCount] = {"&Cancel", "< &Back", "&Next >", "&Finish"};
  TStringList pageCaptions_, pageInstructions_;
  // The parts, owned by the frame as their owner.
  TXPExtPanel *bar_ = nullptr, *host_ = nullptr, *band_ = nullptr, *textPanel_ = nullptr, *holder_ = nullptr,
              *strip_ = nullptr;
  TBevel *upperSpacer_ = nullptr, *lowerSpacer_ = nullptr;
  TLabel *captionLabel_ = nullptr, *instructionsLabel_ = nullptr;
  TImage *picture_ = nullptr, *keyLine_ = nullptr;
  TXPBitBtn* buttons_[wbCount] = {};
};

// Lets form definitions name the frame; the load table calls it.
void RegisterXPWizardFormClasses();
