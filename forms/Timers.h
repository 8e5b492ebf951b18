#pragma once
// A component that raises OnTimer every Interval milliseconds, through the message loop.
#include <memory>

#include "forms/Components.h"
#include "forms/WndProc.h"

// Counts whenever it is Enabled, its Interval is above 0 and OnTimer is assigned; so a timer read
// from a stream starts as soon as its handler is bound. Ticks arrive through whatever message loop
// runs: the application's, ProcessMessages, an open menu or message box. Each tick's handler runs
// inside the catch boundary.
class TTimer : public TComponent {
 public:
  explicit TTimer(TComponent* AOwner);
  ~TTimer() override;

  unsigned Interval() const { return FInterval; }
  void SetInterval(unsigned value);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool value);
  const TNotifyEvent& OnTimer() const { return FOnTimer; }
  void SetOnTimer(TNotifyEvent handler);

  void ReadProperty(const TFormProperty& property, TReader& reader) override;

 private:
  void UpdateTimer();
  bool Tick(TMessage& message);

  unsigned FInterval = 1000;
  bool FEnabled = true;
  bool FCounting = false;
  TNotifyEvent FOnTimer;
  std::unique_ptr<TUtilWindow> FWindow;
};
