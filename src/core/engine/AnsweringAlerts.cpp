/*
 * Answers every crawl alert without asking: Execute warnings continue without opening options,
 * stops are confirmed, and refused-URL and end-of-walk contents are appended in arrival order.
 */
#include "engine/AnsweringAlerts.h"

namespace skimbolt {

TAlertAnswer TAnsweringAlerts::AskExecuteAlert(TExecuteAlert, const TAlertTexts &) { return {kAlertContinue, false}; }

void TAnsweringAlerts::OpenOptionsFor(TExecuteAlert) {}

bool TAnsweringAlerts::ConfirmStop(const TAlertTexts &) { return true; }

void TAnsweringAlerts::ShowUrlError(const TAlertTexts &texts) { urlErrors_.push_back(texts.Content); }

void TAnsweringAlerts::ShowEndOfSession(const TAlertTexts &texts) { endTexts_.push_back(texts.Content); }

}  // namespace skimbolt
