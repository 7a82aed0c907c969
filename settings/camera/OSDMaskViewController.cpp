/*
 * Moves the privacy-mask switch and areas between the camera and the controls inherited from the
 * OSD pane. Both travel as one MaskState: fetch fills it from two reads and hands it to the base
 * setters, and push gathers it from the base getters before the two writes start. An empty
 * optional from either job leads to the matching alert.
 */
#include "settings/camera/OSDMaskViewController.h"

#include "platform/foundation/Localization.h"
#include "settings/camera/CameraConfig.h"

namespace {

struct MaskState {
    std::int32_t enable = 0;
    OsdMaskArea areas {};
};

} // namespace

OSDMaskViewController::OSDMaskViewController(const QString& nibName, QWidget* parent)
    : OSDViewController(nibName, parent)
{
}

QString OSDMaskViewController::description() const
{
    return KOVLocalizedString(QStringLiteral("OSDMask_PrivacyZone"));
}

void OSDMaskViewController::fetch()
{
    fetchWith<MaskState>(
        [](const RequestContext& context) -> std::optional<MaskState> {
            MaskState state;
            if (!CameraConfig::get(context, NET_CFG_PRIVACY_MASK_ENABLE, state.enable)
                || !CameraConfig::get(context, NET_CFG_PRIVACY_MASK_AREA, state.areas))
                return std::nullopt;
            return state;
        },
        [this](MaskState& state) {
            // This also unlocks the pop-up that viewDidLoad left disabled.
            setOsdMaskEnable(state.enable);
            setOsdMaskArea(state.areas);
        },
        [this] { alert(KOVLocalizedString(QStringLiteral("KOV_Failed_Get_Settings")), QString()); });
}

void OSDMaskViewController::push()
{
    MaskState state;
    state.enable = osdMaskEnableFromUI();
    state.areas = osdMaskArea();
    pushWith<MaskState>(
        [state](const RequestContext& context) -> std::optional<MaskState> {
            // The captured state is const inside this lambda, so the set calls get a modifiable
            // copy.
            MaskState sent = state;
            if (!CameraConfig::set(context, NET_CFG_PRIVACY_MASK_ENABLE, sent.enable)
                || !CameraConfig::set(context, NET_CFG_PRIVACY_MASK_AREA, sent.areas))
                return std::nullopt;
            return state;
        },
        [](MaskState&) {},
        [this] { alert(KOVLocalizedString(QStringLiteral("KOV_Failed_Set_Settings")), QString()); });
}
