// The control tables of the image-quality panes, in table order.
#include "Tonality.h"

// Each row ties a control ID to its outlet, its control kind and the option key it edits; the push
// button and the labels edit no option and carry a null key. ColorModel and SelectColor are
// separate options with a pop-up each, 1006 and 1001, so a change to one row does not cover the
// other.
void ImageMain1MP::CMMakeCTLtable() {
    const ControlTableEntry table[] = {
        {1006, oColorModeCUPSPopupList, kControlKindPopupButton, "ColorModel"},
        {1001, oColorModePopupList, kControlKindPopupButton, "SelectColor"},
        {1003, oOrgImagePopupList, kControlKindPopupButton, "OriginalImageType"},
        {1201, oAdvancedSettingButton, kControlKindPushButton, nullptr},
        {1000, oColorModeLabelText, kControlKindStaticText, nullptr},
        {1002, oOrgImageLabelText, kControlKindStaticText, nullptr},
        {0, nullptr, 0, nullptr},
    };
    // The array is local and ends with this method, so the controls are reached afterwards through
    // mCTLtableRef. The all-zero row closes the list; the row of a new control belongs above it.
    mCTLtableRef = SpInitControls(table);
}

// IDs have a meaning only within one pane: 1001 and 1003 are the smoothing and density pop-ups
// here, but the SelectColor and OriginalImageType pop-ups in ImageMain1MP. Code that handles an ID
// has to know which pane it came from.
void ImageMain2M::CMMakeCTLtable() {
    const ControlTableEntry table[] = {
        {1001, oSmoothingPopupList, kControlKindPopupButton, "Smoothing"},
        {1003, oDensityPopupList, kControlKindPopupButton, "PrintDensity"},
        {1004, oTonerSaveCheckBox, kControlKindCheckBox, "TonerSave"},
        {1005, oDraftPrintCheckBox, kControlKindCheckBox, "DraftPrint"},
        {1201, oAdvancedSettingButton, kControlKindPushButton, nullptr},
        {1000, oSmoothingLabelText, kControlKindStaticText, nullptr},
        {1002, oDensityLabelText, kControlKindStaticText, nullptr},
        {0, nullptr, 0, nullptr},
    };
    mCTLtableRef = SpInitControls(table);
}

// Toner save is 1010 in this pane, not 1004 as in ImageMain2M, because 1004 is the glossy check
// box here. A row copied over from that pane with its old number would give two controls the same
// ID.
void ImageMain3M::CMMakeCTLtable() {
    // The quality adjustment button takes its ID from a named constant while the other rows use
    // literals, so compare a new number with that constant as well as with the rows below.
    const ControlTableEntry table[] = {
        {1006, oColorModeCUPSPopupList, kControlKindPopupButton, "ColorModel"},
        {1001, oColorModePopupList, kControlKindPopupButton, "SelectColor"},
        {1004, oGlossyModeCheckBox, kControlKindCheckBox, "GlossyMode"},
        {1010, oTonerSaveCheckBox, kControlKindCheckBox, "TonerSave"},
        {1011, oPoint4CharacterCheckBox, kControlKindCheckBox, "Point4Character"},
        {1012, oDiminBarcodeCheckBox, kControlKindCheckBox, "DiminBarcode"},
        {1013, oAutoTrappingCheckBox, kControlKindCheckBox, "AutoTrapping"},
        {1003, oOrgImagePopupList, kControlKindPopupButton, "OriginalImageType"},
        {1015, oBlackOverPrintPopupList, kControlKindPopupButton, "BlackOverPrint"},
        {1201, oAdvancedSettingButton, kControlKindPushButton, nullptr},
        {kQualityAdjustmentButtonID, oQualityAdjustmentButton, kControlKindPushButton, nullptr},
        {1000, oColorModeLabelText, kControlKindStaticText, nullptr},
        {1002, oOrgImageLabelText, kControlKindStaticText, nullptr},
        {1014, oBlackOverPrintLabelText, kControlKindStaticText, nullptr},
        {0, nullptr, 0, nullptr},
    };
    mCTLtableRef = SpInitControls(table);
}

// Holds the rows of ImageMain3M plus the resolution pop-up and its label. Each table is written
// out in full, so a change to a control that both panes have must be made in both places.
void ImageMain4M::CMMakeCTLtable() {
    const ControlTableEntry table[] = {
        {1523, oResolutionPopupList, kControlKindPopupButton, "Resolution"},
        {1006, oColorModeCUPSPopupList, kControlKindPopupButton, "ColorModel"},
        {1001, oColorModePopupList, kControlKindPopupButton, "SelectColor"},
        {1004, oGlossyModeCheckBox, kControlKindCheckBox, "GlossyMode"},
        {1010, oTonerSaveCheckBox, kControlKindCheckBox, "TonerSave"},
        {1011, oPoint4CharacterCheckBox, kControlKindCheckBox, "Point4Character"},
        {1012, oDiminBarcodeCheckBox, kControlKindCheckBox, "DiminBarcode"},
        {1013, oAutoTrappingCheckBox, kControlKindCheckBox, "AutoTrapping"},
        {1003, oOrgImagePopupList, kControlKindPopupButton, "OriginalImageType"},
        {1015, oBlackOverPrintPopupList, kControlKindPopupButton, "BlackOverPrint"},
        {1201, oAdvancedSettingButton, kControlKindPushButton, nullptr},
        {kQualityAdjustmentButtonID, oQualityAdjustmentButton, kControlKindPushButton, nullptr},
        {1521, oResolutionLabelText, kControlKindStaticText, nullptr},
        {1000, oColorModeLabelText, kControlKindStaticText, nullptr},
        {1002, oOrgImageLabelText, kControlKindStaticText, nullptr},
        {1014, oBlackOverPrintLabelText, kControlKindStaticText, nullptr},
        {0, nullptr, 0, nullptr},
    };
    mCTLtableRef = SpInitControls(table);
}

// Point4Character belongs to a pop-up here, 1525, while ImageMain3M and ImageMain4M give the same
// key to check box 1011. Code shared by the panes cannot assume that this option has a two-state
// control.
void ImageMain5M::CMMakeCTLtable() {
    // Rows do not stand in numeric order: 1523 comes first and 1000 far below it. A lookup by ID
    // must not rely on sorted rows.
    const ControlTableEntry table[] = {
        {1523, oResolutionPopupList, kControlKindPopupButton, "Resolution"},
        {1006, oColorModeCUPSPopupList, kControlKindPopupButton, "ColorModel"},
        {1001, oColorModePopupList, kControlKindPopupButton, "SelectColor"},
        {1004, oGlossyModeCheckBox, kControlKindCheckBox, "GlossyMode"},
        {1010, oTonerSaveCheckBox, kControlKindCheckBox, "TonerSave"},
        {1012, oDiminBarcodeCheckBox, kControlKindCheckBox, "DiminBarcode"},
        {1013, oAutoTrappingCheckBox, kControlKindCheckBox, "AutoTrapping"},
        {1003, oOrgImagePopupList, kControlKindPopupButton, "OriginalImageType"},
        {1015, oBlackOverPrintPopupList, kControlKindPopupButton, "BlackOverPrint"},
        {1201, oAdvancedSettingButton, kControlKindPushButton, nullptr},
        {kQualityAdjustmentButtonID, oQualityAdjustmentButton, kControlKindPushButton, nullptr},
        {1520, oResolutionLabelText, kControlKindStaticText, nullptr},
        {1000, oColorModeLabelText, kControlKindStaticText, nullptr},
        {1002, oOrgImageLabelText, kControlKindStaticText, nullptr},
        {1014, oBlackOverPrintLabelText, kControlKindStaticText, nullptr},
        {1524, oPoint4CharacterText, kControlKindStaticText, nullptr},
        {1525, oPoint4CharacterPopupList, kControlKindPopupButton, "Point4Character"},
        {1526, oLineWidthAdjustmentText, kControlKindStaticText, nullptr},
        {1527, oLineWidthAdjustmentPopupList, kControlKindPopupButton, "LineWidthAdjustment"},
        {0, nullptr, 0, nullptr},
    };
    mCTLtableRef = SpInitControls(table);
}

