// The module definition, as a definition file would give it: name, description, segment and
// memory values, class icon and the exported procedures by ordinal.
#include "module/host/host.h"
#include "module/password/password.h"
#include "module/resources/resources.h"
#include "module/saver/saver.h"
#include "module/spinarrow/spinarrow.h"

namespace resources {

namespace {

template <typename Procedure>
win::FARPROC Exported(Procedure procedure) {
    return reinterpret_cast<win::FARPROC>(procedure);
}

const ModuleExport kExports[] = {
    {1, "SCREENSAVERPROC", Exported(&SCREENSAVERPROC)},
    {2, "SCREENSAVERCONFIGUREDIALOG", Exported(&SCREENSAVERCONFIGUREDIALOG)},
    {3, "ARROWCONTROLPROC", Exported(&ARROWCONTROLPROC)},
    {4, "DLGCHANGEPASSWORD", Exported(&DLGCHANGEPASSWORD)},
    {5, "DLGGETPASSWORD", Exported(&DLGGETPASSWORD)},
    {6, "DLGINVALIDPASSWORD", Exported(&DLGINVALIDPASSWORD)},
    {7, "HELPMESSAGEFILTERHOOKFUNCTION", Exported(&HELPMESSAGEFILTERHOOKFUNCTION)},
    {8, "ABOUTDLGPROC", Exported(&ABOUTDLGPROC)},
};

const ModuleDefinition kModule = {
    "KORVANE-SCRNSAVE",
    "SCRNSAVE :Korvane Bitmap 6",
    "WINDOWS 3.10 PROTMODE",
    "MOVEABLE PRELOAD DISCARDABLE",
    "MOVEABLE PRELOAD MULTIPLE",
    4000,
    5000,
    kIconId,
    kExports,
    sizeof kExports / sizeof kExports[0],
};

constexpr std::string_view kSaverPrefix = "SCRNSAVE :";

}  // namespace

const ModuleDefinition& Module() { return kModule; }

std::string_view ModuleLabel() {
    std::string_view d = kModule.description;
    return d.substr(0, kSaverPrefix.size()) == kSaverPrefix ? d.substr(kSaverPrefix.size()) : d;
}

}  // namespace resources
