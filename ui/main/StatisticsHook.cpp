/*
 * Installs the statistics hook, which shows the window for the given build and project unless
 * there is no data module.
 */
#include "ui/main/StatisticsHook.h"

#include "data/DataMod.h"
#include "ui/dialogs/StatisticForm.h"
#include "ui/main/MainForm.h"

void ConnectStatistics(TMainForm& form) {
    form.Hooks().Statistics = [&form](int buildId, int projId) {
        if (TDM* dm = form.DM())
            ShowStatistics(&form, *dm, buildId, projId);
    };
}
