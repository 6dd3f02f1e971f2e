// DrawingML keywords and the name tables the writer uses.
// One enumeration per vocabulary, members in the declared order (the
// writer's tables depend on it), and a parser per vocabulary: exact,
// case-sensitive bytes, no trimming; anything else gives the fallback.
#pragma once
#include <cstdint>
#include <string_view>

// Each list: X(member, "keyword"), in member order.
#define ZUV_KW_PRESET_COLOR(KW) \
  KW(AliceBlue, "aliceBlue") \
  KW(AntiqueWhite, "antiqueWhite") \
  KW(Aqua, "aqua") \
  KW(Aquamarine, "aquamarine") \
  KW(Azure, "azure") \
  KW(Beige, "beige") \
  KW(Bisque, "bisque") \
  KW(Black, "black") \
  KW(BlanchedAlmond, "blanchedAlmond") \
  KW(Blue, "blue") \
  KW(BlueViolet, "blueViolet") \
  KW(Brown, "brown") \
  KW(BurlyWood, "burlyWood") \
  KW(CadetBlue, "cadetBlue") \
  KW(Chartreuse, "chartreuse") \
  KW(Chocolate, "chocolate") \
  KW(Coral, "coral") \
  KW(CornflowerBlue, "cornflowerBlue") \
  KW(Cornsilk, "cornsilk") \
  KW(Crimson, "crimson") \
  KW(Cyan, "cyan") \
  KW(DkBlue, "dkBlue") \
  KW(DkCyan, "dkCyan") \
  KW(DkGoldenrod, "dkGoldenrod") \
  KW(DkGray, "dkGray") \
  KW(DkGreen, "dkGreen") \
  KW(DkKhaki, "dkKhaki") \
  KW(DkMagenta, "dkMagenta") \
  KW(DkOliveGreen, "dkOliveGreen") \
  KW(DkOrange, "dkOrange") \
  KW(DkOrchid, "dkOrchid") \
  KW(DkRed, "dkRed") \
  KW(DkSalmon, "dkSalmon") \
  KW(DkSeaGreen, "dkSeaGreen") \
  KW(DkSlateBlue, "dkSlateBlue") \
  KW(DkSlateGray, "dkSlateGray") \
  KW(DkTurquoise, "dkTurquoise") \
  KW(DkViolet, "dkViolet") \
  KW(DeepPink, "deepPink") \
  KW(DeepSkyBlue, "deepSkyBlue") \
  KW(DimGray, "dimGray") \
  KW(DodgerBlue, "dodgerBlue") \
  KW(Firebrick, "firebrick") \
  KW(FloralWhite, "floralWhite") \
  KW(ForestGreen, "forestGreen") \
  KW(Fuchsia, "fuchsia") \
  KW(Gainsboro, "gainsboro") \
  KW(GhostWhite, "ghostWhite") \
  KW(Gold, "gold") \
  KW(Goldenrod, "goldenrod") \
  KW(Gray, "gray") \
  KW(Green, "green") \
  KW(GreenYellow, "greenYellow") \
  KW(Honeydew, "honeydew") \
  KW(HotPink, "hotPink") \
  KW(IndianRed, "indianRed") \
  KW(Indigo, "indigo") \
  KW(Ivory, "ivory") \
  KW(Khaki, "khaki") \
  KW(Lavender, "lavender") \
  KW(LavenderBlush, "lavenderBlush") \
  KW(LawnGreen, "lawnGreen") \
  KW(LemonChiffon, "lemonChiffon") \
  KW(LtBlue, "ltBlue") \
  KW(LtCoral, "ltCoral") \
  KW(LtCyan, "ltCyan") \
  KW(LtGoldenrodYellow, "ltGoldenrodYellow") \
  KW(LtGray, "ltGray") \
  KW(LtGreen, "ltGreen") \
  KW(LtPink, "ltPink") \
  KW(LtSalmon, "ltSalmon") \
  KW(LtSeaGreen, "ltSeaGreen") \
  KW(LtSkyBlue, "ltSkyBlue") \
  KW(LtSlateGray, "ltSlateGray") \
  KW(LtSteelBlue, "ltSteelBlue") \
  KW(LtYellow, "ltYellow") \
  KW(Lime, "lime") \
  KW(LimeGreen, "limeGreen") \
  KW(Linen, "linen") \
  KW(Magenta, "magenta") \
  KW(Maroon, "maroon") \
  KW(MedAquamarine, "medAquamarine") \
  KW(MedBlue, "medBlue") \
  KW(MedOrchid, "medOrchid") \
  KW(MedPurple, "medPurple") \
  KW(MedSeaGreen, "medSeaGreen") \
  KW(MedSlateBlue, "medSlateBlue") \
  KW(MedSpringGreen, "medSpringGreen") \
  KW(MedTurquoise, "medTurquoise") \
  KW(MedVioletRed, "medVioletRed") \
  KW(MidnightBlue, "midnightBlue") \
  KW(MintCream, "mintCream") \
  KW(MistyRose, "mistyRose") \
  KW(Moccasin, "moccasin") \
  KW(NavajoWhite, "navajoWhite") \
  KW(Navy, "navy") \
  KW(OldLace, "oldLace") \
  KW(Olive, "olive") \
  KW(OliveDrab, "oliveDrab") \
  KW(Orange, "orange") \
  KW(OrangeRed, "orangeRed") \
  KW(Orchid, "orchid") \
  KW(PaleGoldenrod, "paleGoldenrod") \
  KW(PaleGreen, "paleGreen") \
  KW(PaleTurquoise, "paleTurquoise") \
  KW(PaleVioletRed, "paleVioletRed") \
  KW(PapayaWhip, "papayaWhip") \
  KW(PeachPuff, "peachPuff") \
  KW(Peru, "peru") \
  KW(Pink, "pink") \
  KW(Plum, "plum") \
  KW(PowderBlue, "powderBlue") \
  KW(Purple, "purple") \
  KW(Red, "red") \
  KW(RosyBrown, "rosyBrown") \
  KW(RoyalBlue, "royalBlue") \
  KW(SaddleBrown, "saddleBrown") \
  KW(Salmon, "salmon") \
  KW(SandyBrown, "sandyBrown") \
  KW(SeaGreen, "seaGreen") \
  KW(SeaShell, "seaShell") \
  KW(Sienna, "sienna") \
  KW(Silver, "silver") \
  KW(SkyBlue, "skyBlue") \
  KW(SlateBlue, "slateBlue") \
  KW(SlateGray, "slateGray") \
  KW(Snow, "snow") \
  KW(SpringGreen, "springGreen") \
  KW(SteelBlue, "steelBlue") \
  KW(Tan, "tan") \
  KW(Teal, "teal") \
  KW(Thistle, "thistle") \
  KW(Tomato, "tomato") \
  KW(Turquoise, "turquoise") \
  KW(Violet, "violet") \
  KW(Wheat, "wheat") \
  KW(White, "white") \
  KW(WhiteSmoke, "whiteSmoke") \
  KW(Yellow, "yellow") \
  KW(YellowGreen, "yellowGreen")

#define ZUV_KW_SCHEME_COLOR(KW) \
  KW(Dk1, "dk1") \
  KW(Lt1, "lt1") \
  KW(Dk2, "dk2") \
  KW(Lt2, "lt2") \
  KW(Accent1, "accent1") \
  KW(Accent2, "accent2") \
  KW(Accent3, "accent3") \
  KW(Accent4, "accent4") \
  KW(Accent5, "accent5") \
  KW(Accent6, "accent6") \
  KW(Hlink, "hlink") \
  KW(FolHlink, "folHlink") \
  KW(Bg1, "bg1") \
  KW(Bg2, "bg2") \
  KW(Tx1, "tx1") \
  KW(Tx2, "tx2") \
  KW(PhClr, "phClr")

#define ZUV_KW_SYSTEM_COLOR(KW) \
  KW(ScrollBar, "scrollBar") \
  KW(Background, "background") \
  KW(ActiveCaption, "activeCaption") \
  KW(InactiveCaption, "inactiveCaption") \
  KW(Menu, "menu") \
  KW(Window, "window") \
  KW(WindowFrame, "windowFrame") \
  KW(MenuText, "menuText") \
  KW(WindowText, "windowText") \
  KW(CaptionText, "captionText") \
  KW(ActiveBorder, "activeBorder") \
  KW(InactiveBorder, "inactiveBorder") \
  KW(AppWorkspace, "appWorkspace") \
  KW(Highlight, "highlight") \
  KW(HighlightText, "highlightText") \
  KW(BtnFace, "btnFace") \
  KW(BtnShadow, "btnShadow") \
  KW(GrayText, "grayText") \
  KW(BtnText, "btnText") \
  KW(InactiveCaptionText, "inactiveCaptionText") \
  KW(BtnHighlight, "btnHighlight") \
  KW(ThreeDDkShadow, "3dDkShadow") \
  KW(ThreeDLight, "3dLight") \
  KW(InfoText, "infoText") \
  KW(InfoBk, "infoBk") \
  KW(HotLight, "hotLight") \
  KW(GradientActiveCaption, "gradientActiveCaption") \
  KW(GradientInactiveCaption, "gradientInactiveCaption") \
  KW(MenuHighlight, "menuHighlight") \
  KW(MenuBar, "menuBar")

#define ZUV_KW_BLACK_WHITE_MODE(KW) \
  KW(Clr, "clr") \
  KW(Auto, "auto") \
  KW(Gray, "gray") \
  KW(LtGray, "ltGray") \
  KW(InvGray, "invGray") \
  KW(GrayWhite, "grayWhite") \
  KW(BlackGray, "blackGray") \
  KW(BlackWhite, "blackWhite") \
  KW(Black, "black") \
  KW(White, "white") \
  KW(Hidden, "hidden")

#define ZUV_KW_PRESET_PATTERN(KW) \
  KW(Pct5, "pct5") \
  KW(Pct10, "pct10") \
  KW(Pct20, "pct20") \
  KW(Pct25, "pct25") \
  KW(Pct30, "pct30") \
  KW(Pct40, "pct40") \
  KW(Pct50, "pct50") \
  KW(Pct60, "pct60") \
  KW(Pct70, "pct70") \
  KW(Pct75, "pct75") \
  KW(Pct80, "pct80") \
  KW(Pct90, "pct90") \
  KW(Horz, "horz") \
  KW(Vert, "vert") \
  KW(LtHorz, "ltHorz") \
  KW(LtVert, "ltVert") \
  KW(DkHorz, "dkHorz") \
  KW(DkVert, "dkVert") \
  KW(NarHorz, "narHorz") \
  KW(NarVert, "narVert") \
  KW(DashHorz, "dashHorz") \
  KW(DashVert, "dashVert") \
  KW(Cross, "cross") \
  KW(DnDiag, "dnDiag") \
  KW(UpDiag, "upDiag") \
  KW(LtDnDiag, "ltDnDiag") \
  KW(LtUpDiag, "ltUpDiag") \
  KW(DkDnDiag, "dkDnDiag") \
  KW(DkUpDiag, "dkUpDiag") \
  KW(WdDnDiag, "wdDnDiag") \
  KW(WdUpDiag, "wdUpDiag") \
  KW(DashDnDiag, "dashDnDiag") \
  KW(DashUpDiag, "dashUpDiag") \
  KW(DiagCross, "diagCross") \
  KW(SmCheck, "smCheck") \
  KW(LgCheck, "lgCheck") \
  KW(SmGrid, "smGrid") \
  KW(LgGrid, "lgGrid") \
  KW(DotGrid, "dotGrid") \
  KW(SmConfetti, "smConfetti") \
  KW(LgConfetti, "lgConfetti") \
  KW(HorzBrick, "horzBrick") \
  KW(DiagBrick, "diagBrick") \
  KW(SolidDmnd, "solidDmnd") \
  KW(OpenDmnd, "openDmnd") \
  KW(DotDmnd, "dotDmnd") \
  KW(Plaid, "plaid") \
  KW(Sphere, "sphere") \
  KW(Weave, "weave") \
  KW(Divot, "divot") \
  KW(Shingle, "shingle") \
  KW(Wave, "wave") \
  KW(Trellis, "trellis") \
  KW(ZigZag, "zigZag")

#define ZUV_KW_TILE_FLIP_MODE(KW) \
  KW(None, "none") \
  KW(X, "x") \
  KW(Y, "y") \
  KW(Xy, "xy")

#define ZUV_KW_RECT_ALIGNMENT(KW) \
  KW(Tl, "tl") \
  KW(T, "t") \
  KW(Tr, "tr") \
  KW(L, "l") \
  KW(Ctr, "ctr") \
  KW(R, "r") \
  KW(Bl, "bl") \
  KW(B, "b") \
  KW(Br, "br")

#define ZUV_KW_BLIP_COMPRESSION(KW) \
  KW(None, "none") \
  KW(Print, "print") \
  KW(Screen, "screen") \
  KW(Email, "email") \
  KW(Hqprint, "hqprint")

#define ZUV_KW_BLEND_MODE(KW) \
  KW(Over, "over") \
  KW(Mult, "mult") \
  KW(Screen, "screen") \
  KW(Darken, "darken") \
  KW(Lighten, "lighten")

#define ZUV_KW_PRESET_LINE_DASH(KW) \
  KW(Solid, "solid") \
  KW(Dot, "dot") \
  KW(Dash, "dash") \
  KW(DashDot, "dashDot") \
  KW(LgDash, "lgDash") \
  KW(LgDashDot, "lgDashDot") \
  KW(LgDashDotDot, "lgDashDotDot") \
  KW(SysDash, "sysDash") \
  KW(SysDot, "sysDot") \
  KW(SysDashDot, "sysDashDot") \
  KW(SysDashDotDot, "sysDashDotDot")

#define ZUV_KW_COMPOUND_LINE(KW) \
  KW(Sng, "sng") \
  KW(Dbl, "dbl") \
  KW(ThickThin, "thickThin") \
  KW(ThinThick, "thinThick") \
  KW(Tri, "tri")

#define ZUV_KW_LINE_END_TYPE(KW) \
  KW(None, "none") \
  KW(Triangle, "triangle") \
  KW(Stealth, "stealth") \
  KW(Diamond, "diamond") \
  KW(Oval, "oval") \
  KW(Arrow, "arrow")

#define ZUV_KW_PEN_ALIGNMENT(KW) \
  KW(Ctr, "ctr") \
  KW(In, "in")

#define ZUV_KW_LINE_CAP(KW) \
  KW(Flat, "flat") \
  KW(Sq, "sq") \
  KW(Rnd, "rnd")

#define ZUV_KW_PRESET_SHADOW_TYPE(KW) \
  KW(Shdw1, "shdw1") \
  KW(Shdw2, "shdw2") \
  KW(Shdw3, "shdw3") \
  KW(Shdw4, "shdw4") \
  KW(Shdw5, "shdw5") \
  KW(Shdw6, "shdw6") \
  KW(Shdw7, "shdw7") \
  KW(Shdw8, "shdw8") \
  KW(Shdw9, "shdw9") \
  KW(Shdw10, "shdw10") \
  KW(Shdw11, "shdw11") \
  KW(Shdw12, "shdw12") \
  KW(Shdw13, "shdw13") \
  KW(Shdw14, "shdw14") \
  KW(Shdw15, "shdw15") \
  KW(Shdw16, "shdw16") \
  KW(Shdw17, "shdw17") \
  KW(Shdw18, "shdw18") \
  KW(Shdw19, "shdw19") \
  KW(Shdw20, "shdw20")

#define ZUV_KW_LIGHT_RIG_TYPE(KW) \
  KW(Balanced, "balanced") \
  KW(BrightRoom, "brightRoom") \
  KW(Chilly, "chilly") \
  KW(Contrasting, "contrasting") \
  KW(Flat, "flat") \
  KW(Flood, "flood") \
  KW(Freezing, "freezing") \
  KW(Glow, "glow") \
  KW(Harsh, "harsh") \
  KW(LegacyFlat1, "legacyFlat1") \
  KW(LegacyFlat2, "legacyFlat2") \
  KW(LegacyFlat3, "legacyFlat3") \
  KW(LegacyFlat4, "legacyFlat4") \
  KW(LegacyHarsh1, "legacyHarsh1") \
  KW(LegacyHarsh2, "legacyHarsh2") \
  KW(LegacyHarsh3, "legacyHarsh3") \
  KW(LegacyHarsh4, "legacyHarsh4") \
  KW(LegacyNormal1, "legacyNormal1") \
  KW(LegacyNormal2, "legacyNormal2") \
  KW(LegacyNormal3, "legacyNormal3") \
  KW(LegacyNormal4, "legacyNormal4") \
  KW(Morning, "morning") \
  KW(Soft, "soft") \
  KW(Sunrise, "sunrise") \
  KW(Sunset, "sunset") \
  KW(ThreePt, "threePt") \
  KW(TwoPt, "twoPt")

#define ZUV_KW_LIGHT_RIG_DIRECTION(KW) \
  KW(T, "t") \
  KW(Tl, "tl") \
  KW(Tr, "tr") \
  KW(L, "l") \
  KW(R, "r") \
  KW(B, "b") \
  KW(Bl, "bl") \
  KW(Br, "br")

#define ZUV_KW_BEVEL_PRESET(KW) \
  KW(RelaxedInset, "relaxedInset") \
  KW(Circle, "circle") \
  KW(Slope, "slope") \
  KW(Cross, "cross") \
  KW(Angle, "angle") \
  KW(SoftRound, "softRound") \
  KW(Convex, "convex") \
  KW(CoolSlant, "coolSlant") \
  KW(Divot, "divot") \
  KW(Riblet, "riblet") \
  KW(HardEdge, "hardEdge") \
  KW(ArtDeco, "artDeco")

#define ZUV_KW_PRESET_MATERIAL(KW) \
  KW(Clear, "clear") \
  KW(DkEdge, "dkEdge") \
  KW(Flat, "flat") \
  KW(LegacyMatte, "legacyMatte") \
  KW(LegacyMetal, "legacyMetal") \
  KW(LegacyPlastic, "legacyPlastic") \
  KW(LegacyWireframe, "legacyWireframe") \
  KW(Matte, "matte") \
  KW(Metal, "metal") \
  KW(Plastic, "plastic") \
  KW(Powder, "powder") \
  KW(SoftEdge, "softEdge") \
  KW(Softmetal, "softmetal") \
  KW(TranslucentPowder, "translucentPowder") \
  KW(WarmMatte, "warmMatte")

#define ZUV_KW_CAMERA_PRESET(KW) \
  KW(LegacyObliqueTopLeft, "legacyObliqueTopLeft") \
  KW(LegacyObliqueTop, "legacyObliqueTop") \
  KW(LegacyObliqueTopRight, "legacyObliqueTopRight") \
  KW(LegacyObliqueFront, "legacyObliqueFront") \
  KW(LegacyObliqueLeft, "legacyObliqueLeft") \
  KW(LegacyObliqueRight, "legacyObliqueRight") \
  KW(LegacyObliqueBottomLeft, "legacyObliqueBottomLeft") \
  KW(LegacyObliqueBottom, "legacyObliqueBottom") \
  KW(LegacyObliqueBottomRight, "legacyObliqueBottomRight") \
  KW(LegacyPerspectiveTopLeft, "legacyPerspectiveTopLeft") \
  KW(LegacyPerspectiveTop, "legacyPerspectiveTop") \
  KW(LegacyPerspectiveTopRight, "legacyPerspectiveTopRight") \
  KW(LegacyPerspectiveFront, "legacyPerspectiveFront") \
  KW(LegacyPerspectiveLeft, "legacyPerspectiveLeft") \
  KW(LegacyPerspectiveRight, "legacyPerspectiveRight") \
  KW(LegacyPerspectiveBottomLeft, "legacyPerspectiveBottomLeft") \
  KW(LegacyPerspectiveBottom, "legacyPerspectiveBottom") \
  KW(LegacyPerspectiveBottomRight, "legacyPerspectiveBottomRight") \
  KW(OrthographicFront, "orthographicFront") \
  KW(IsometricTopUp, "isometricTopUp") \
  KW(IsometricTopDown, "isometricTopDown") \
  KW(IsometricBottomUp, "isometricBottomUp") \
  KW(IsometricBottomDown, "isometricBottomDown") \
  KW(IsometricLeftUp, "isometricLeftUp") \
  KW(IsometricLeftDown, "isometricLeftDown") \
  KW(IsometricRightUp, "isometricRightUp") \
  KW(IsometricRightDown, "isometricRightDown") \
  KW(IsometricOffAxis1Left, "isometricOffAxis1Left") \
  KW(IsometricOffAxis1Right, "isometricOffAxis1Right") \
  KW(IsometricOffAxis1Top, "isometricOffAxis1Top") \
  KW(IsometricOffAxis2Left, "isometricOffAxis2Left") \
  KW(IsometricOffAxis2Right, "isometricOffAxis2Right") \
  KW(IsometricOffAxis2Top, "isometricOffAxis2Top") \
  KW(IsometricOffAxis3Left, "isometricOffAxis3Left") \
  KW(IsometricOffAxis3Right, "isometricOffAxis3Right") \
  KW(IsometricOffAxis3Bottom, "isometricOffAxis3Bottom") \
  KW(IsometricOffAxis4Left, "isometricOffAxis4Left") \
  KW(IsometricOffAxis4Right, "isometricOffAxis4Right") \
  KW(IsometricOffAxis4Bottom, "isometricOffAxis4Bottom") \
  KW(ObliqueTopLeft, "obliqueTopLeft") \
  KW(ObliqueTop, "obliqueTop") \
  KW(ObliqueTopRight, "obliqueTopRight") \
  KW(ObliqueLeft, "obliqueLeft") \
  KW(ObliqueRight, "obliqueRight") \
  KW(ObliqueBottomLeft, "obliqueBottomLeft") \
  KW(ObliqueBottom, "obliqueBottom") \
  KW(ObliqueBottomRight, "obliqueBottomRight") \
  KW(PerspectiveFront, "perspectiveFront") \
  KW(PerspectiveLeft, "perspectiveLeft") \
  KW(PerspectiveRight, "perspectiveRight") \
  KW(PerspectiveAbove, "perspectiveAbove") \
  KW(PerspectiveAboveLeftFacing, "perspectiveAboveLeftFacing") \
  KW(PerspectiveAboveRightFacing, "perspectiveAboveRightFacing") \
  KW(PerspectiveContrastingLeftFacing, "perspectiveContrastingLeftFacing") \
  KW(PerspectiveContrastingRightFacing, "perspectiveContrastingRightFacing") \
  KW(PerspectiveHeroicLeftFacing, "perspectiveHeroicLeftFacing") \
  KW(PerspectiveHeroicRightFacing, "perspectiveHeroicRightFacing") \
  KW(PerspectiveHeroicExtremeLeftFacing, "perspectiveHeroicExtremeLeftFacing") \
  KW(PerspectiveHeroicExtremeRightFacing, "perspectiveHeroicExtremeRightFacing") \
  KW(PerspectiveBelow, "perspectiveBelow") \
  KW(PerspectiveRelaxed, "perspectiveRelaxed") \
  KW(PerspectiveRelaxedModerately, "perspectiveRelaxedModerately")

#define ZUV_KW_TEXT_SHAPE_TYPE(KW) \
  KW(TextNoShape, "textNoShape") \
  KW(TextPlain, "textPlain") \
  KW(TextStop, "textStop") \
  KW(TextTriangle, "textTriangle") \
  KW(TextTriangleInverted, "textTriangleInverted") \
  KW(TextChevron, "textChevron") \
  KW(TextChevronInverted, "textChevronInverted") \
  KW(TextRingInside, "textRingInside") \
  KW(TextRingOutside, "textRingOutside") \
  KW(TextArchUp, "textArchUp") \
  KW(TextArchDown, "textArchDown") \
  KW(TextCircle, "textCircle") \
  KW(TextButton, "textButton") \
  KW(TextArchUpPour, "textArchUpPour") \
  KW(TextArchDownPour, "textArchDownPour") \
  KW(TextCirclePour, "textCirclePour") \
  KW(TextButtonPour, "textButtonPour") \
  KW(TextCurveUp, "textCurveUp") \
  KW(TextCurveDown, "textCurveDown") \
  KW(TextCanUp, "textCanUp") \
  KW(TextCanDown, "textCanDown") \
  KW(TextWave1, "textWave1") \
  KW(TextWave2, "textWave2") \
  KW(TextDoubleWave1, "textDoubleWave1") \
  KW(TextWave4, "textWave4") \
  KW(TextInflate, "textInflate") \
  KW(TextDeflate, "textDeflate") \
  KW(TextInflateBottom, "textInflateBottom") \
  KW(TextDeflateBottom, "textDeflateBottom") \
  KW(TextInflateTop, "textInflateTop") \
  KW(TextDeflateTop, "textDeflateTop") \
  KW(TextDeflateInflate, "textDeflateInflate") \
  KW(TextDeflateInflateDeflate, "textDeflateInflateDeflate") \
  KW(TextFadeRight, "textFadeRight") \
  KW(TextFadeLeft, "textFadeLeft") \
  KW(TextFadeUp, "textFadeUp") \
  KW(TextFadeDown, "textFadeDown") \
  KW(TextSlantUp, "textSlantUp") \
  KW(TextSlantDown, "textSlantDown") \
  KW(TextCascadeUp, "textCascadeUp") \
  KW(TextCascadeDown, "textCascadeDown")

#define ZUV_KW_TEXT_TAB_ALIGNMENT(KW) \
  KW(L, "l") \
  KW(Ctr, "ctr") \
  KW(R, "r") \
  KW(Dec, "dec")

#define ZUV_KW_EDIT_AS(KW) \
  KW(TwoCell, "twoCell") \
  KW(OneCell, "oneCell") \
  KW(Absolute, "absolute")

#define ZUV_KW_PRESET_SHAPE_TYPE(KW) \
  KW(Rect, "rect") \
  KW(RoundRect, "roundRect") \
  KW(Ellipse, "ellipse") \
  KW(Triangle, "triangle") \
  KW(RtTriangle, "rtTriangle") \
  KW(Diamond, "diamond") \
  KW(Parallelogram, "parallelogram") \
  KW(Trapezoid, "trapezoid") \
  KW(NonIsoscelesTrapezoid, "nonIsoscelesTrapezoid") \
  KW(Pentagon, "pentagon") \
  KW(Hexagon, "hexagon") \
  KW(Heptagon, "heptagon") \
  KW(Octagon, "octagon") \
  KW(Decagon, "decagon") \
  KW(Dodecagon, "dodecagon") \
  KW(Pie, "pie") \
  KW(Chord, "chord") \
  KW(Teardrop, "teardrop") \
  KW(Plaque, "plaque") \
  KW(HomePlate, "homePlate") \
  KW(Chevron, "chevron") \
  KW(DiagStripe, "diagStripe") \
  KW(Corner, "corner") \
  KW(Plus, "plus") \
  KW(Round1Rect, "round1Rect") \
  KW(Round2DiagRect, "round2DiagRect") \
  KW(Round2SameRect, "round2SameRect") \
  KW(Snip1Rect, "snip1Rect") \
  KW(Snip2DiagRect, "snip2DiagRect") \
  KW(Snip2SameRect, "snip2SameRect") \
  KW(SnipRoundRect, "snipRoundRect") \
  KW(Line, "line") \
  KW(LineInv, "lineInv") \
  KW(StraightConnector1, "straightConnector1") \
  KW(BentConnector2, "bentConnector2") \
  KW(BentConnector3, "bentConnector3") \
  KW(BentConnector4, "bentConnector4") \
  KW(BentConnector5, "bentConnector5") \
  KW(CurvedConnector2, "curvedConnector2") \
  KW(CurvedConnector3, "curvedConnector3") \
  KW(CurvedConnector4, "curvedConnector4") \
  KW(CurvedConnector5, "curvedConnector5") \
  KW(RightArrow, "rightArrow") \
  KW(LeftArrow, "leftArrow") \
  KW(UpArrow, "upArrow") \
  KW(DownArrow, "downArrow") \
  KW(LeftRightArrow, "leftRightArrow") \
  KW(UpDownArrow, "upDownArrow") \
  KW(BentArrow, "bentArrow") \
  KW(BentUpArrow, "bentUpArrow") \
  KW(UturnArrow, "uturnArrow") \
  KW(QuadArrow, "quadArrow") \
  KW(LeftRightUpArrow, "leftRightUpArrow") \
  KW(LeftUpArrow, "leftUpArrow") \
  KW(CircularArrow, "circularArrow") \
  KW(LeftCircularArrow, "leftCircularArrow") \
  KW(LeftRightCircularArrow, "leftRightCircularArrow") \
  KW(CurvedRightArrow, "curvedRightArrow") \
  KW(CurvedLeftArrow, "curvedLeftArrow") \
  KW(CurvedUpArrow, "curvedUpArrow") \
  KW(CurvedDownArrow, "curvedDownArrow") \
  KW(StripedRightArrow, "stripedRightArrow") \
  KW(NotchedRightArrow, "notchedRightArrow") \
  KW(SwooshArrow, "swooshArrow") \
  KW(RightArrowCallout, "rightArrowCallout") \
  KW(LeftArrowCallout, "leftArrowCallout") \
  KW(UpArrowCallout, "upArrowCallout") \
  KW(DownArrowCallout, "downArrowCallout") \
  KW(LeftRightArrowCallout, "leftRightArrowCallout") \
  KW(UpDownArrowCallout, "upDownArrowCallout") \
  KW(QuadArrowCallout, "quadArrowCallout") \
  KW(FlowChartProcess, "flowChartProcess") \
  KW(FlowChartAlternateProcess, "flowChartAlternateProcess") \
  KW(FlowChartDecision, "flowChartDecision") \
  KW(FlowChartInputOutput, "flowChartInputOutput") \
  KW(FlowChartPredefinedProcess, "flowChartPredefinedProcess") \
  KW(FlowChartInternalStorage, "flowChartInternalStorage") \
  KW(FlowChartDocument, "flowChartDocument") \
  KW(FlowChartMultidocument, "flowChartMultidocument") \
  KW(FlowChartTerminator, "flowChartTerminator") \
  KW(FlowChartPreparation, "flowChartPreparation") \
  KW(FlowChartManualInput, "flowChartManualInput") \
  KW(FlowChartManualOperation, "flowChartManualOperation") \
  KW(FlowChartConnector, "flowChartConnector") \
  KW(FlowChartOffpageConnector, "flowChartOffpageConnector") \
  KW(FlowChartPunchedCard, "flowChartPunchedCard") \
  KW(FlowChartPunchedTape, "flowChartPunchedTape") \
  KW(FlowChartSummingJunction, "flowChartSummingJunction") \
  KW(FlowChartOr, "flowChartOr") \
  KW(FlowChartCollate, "flowChartCollate") \
  KW(FlowChartSort, "flowChartSort") \
  KW(FlowChartExtract, "flowChartExtract") \
  KW(FlowChartMerge, "flowChartMerge") \
  KW(FlowChartOnlineStorage, "flowChartOnlineStorage") \
  KW(FlowChartOfflineStorage, "flowChartOfflineStorage") \
  KW(FlowChartMagneticTape, "flowChartMagneticTape") \
  KW(FlowChartMagneticDisk, "flowChartMagneticDisk") \
  KW(FlowChartMagneticDrum, "flowChartMagneticDrum") \
  KW(FlowChartDisplay, "flowChartDisplay") \
  KW(FlowChartDelay, "flowChartDelay") \
  KW(Callout1, "callout1") \
  KW(Callout2, "callout2") \
  KW(Callout3, "callout3") \
  KW(AccentCallout1, "accentCallout1") \
  KW(AccentCallout2, "accentCallout2") \
  KW(AccentCallout3, "accentCallout3") \
  KW(BorderCallout1, "borderCallout1") \
  KW(BorderCallout2, "borderCallout2") \
  KW(BorderCallout3, "borderCallout3") \
  KW(AccentBorderCallout1, "accentBorderCallout1") \
  KW(AccentBorderCallout2, "accentBorderCallout2") \
  KW(AccentBorderCallout3, "accentBorderCallout3") \
  KW(WedgeRectCallout, "wedgeRectCallout") \
  KW(WedgeRoundRectCallout, "wedgeRoundRectCallout") \
  KW(WedgeEllipseCallout, "wedgeEllipseCallout") \
  KW(CloudCallout, "cloudCallout") \
  KW(Star4, "star4") \
  KW(Star5, "star5") \
  KW(Star6, "star6") \
  KW(Star7, "star7") \
  KW(Star8, "star8") \
  KW(Star10, "star10") \
  KW(Star12, "star12") \
  KW(Star16, "star16") \
  KW(Star24, "star24") \
  KW(Star32, "star32") \
  KW(Ribbon, "ribbon") \
  KW(Ribbon2, "ribbon2") \
  KW(EllipseRibbon, "ellipseRibbon") \
  KW(EllipseRibbon2, "ellipseRibbon2") \
  KW(LeftRightRibbon, "leftRightRibbon") \
  KW(VerticalScroll, "verticalScroll") \
  KW(HorizontalScroll, "horizontalScroll") \
  KW(Wave, "wave") \
  KW(DoubleWave, "doubleWave") \
  KW(IrregularSeal1, "irregularSeal1") \
  KW(IrregularSeal2, "irregularSeal2") \
  KW(MathPlus, "mathPlus") \
  KW(MathDivide, "mathDivide") \
  KW(MathEqual, "mathEqual") \
  KW(MathNotEqual, "mathNotEqual") \
  KW(MathMinus, "mathMinus") \
  KW(MathMultiply, "mathMultiply") \
  KW(ActionButtonBackPrevious, "actionButtonBackPrevious") \
  KW(ActionButtonForwardNext, "actionButtonForwardNext") \
  KW(ActionButtonBeginning, "actionButtonBeginning") \
  KW(ActionButtonEnd, "actionButtonEnd") \
  KW(ActionButtonHome, "actionButtonHome") \
  KW(ActionButtonInformation, "actionButtonInformation") \
  KW(ActionButtonReturn, "actionButtonReturn") \
  KW(ActionButtonDocument, "actionButtonDocument") \
  KW(ActionButtonSound, "actionButtonSound") \
  KW(ActionButtonMovie, "actionButtonMovie") \
  KW(ActionButtonHelp, "actionButtonHelp") \
  KW(ActionButtonBlank, "actionButtonBlank") \
  KW(BracePair, "bracePair") \
  KW(BracketPair, "bracketPair") \
  KW(LeftBrace, "leftBrace") \
  KW(RightBrace, "rightBrace") \
  KW(LeftBracket, "leftBracket") \
  KW(RightBracket, "rightBracket") \
  KW(CornerTabs, "cornerTabs") \
  KW(SquareTabs, "squareTabs") \
  KW(PlaqueTabs, "plaqueTabs") \
  KW(Heart, "heart") \
  KW(LightningBolt, "lightningBolt") \
  KW(Sun, "sun") \
  KW(Moon, "moon") \
  KW(Cloud, "cloud") \
  KW(Arc, "arc") \
  KW(BlockArc, "blockArc") \
  KW(FoldedCorner, "foldedCorner") \
  KW(SmileyFace, "smileyFace") \
  KW(Donut, "donut") \
  KW(NoSmoking, "noSmoking") \
  KW(Can, "can") \
  KW(Cube, "cube") \
  KW(Bevel, "bevel") \
  KW(Frame, "frame") \
  KW(HalfFrame, "halfFrame") \
  KW(Funnel, "funnel") \
  KW(Gear6, "gear6") \
  KW(Gear9, "gear9") \
  KW(PieWedge, "pieWedge") \
  KW(ChartPlus, "chartPlus") \
  KW(ChartStar, "chartStar") \
  KW(ChartX, "chartX") \
  KW(TextBox, "textBox")

namespace model {

#define ZUV_KW_MEMBER(id, text) id,

enum class PresetColor : std::uint8_t { ZUV_KW_PRESET_COLOR(ZUV_KW_MEMBER) };
enum class SchemeColor : std::uint8_t { ZUV_KW_SCHEME_COLOR(ZUV_KW_MEMBER) NoValue };  // NoValue: absent
enum class SystemColor : std::uint8_t { ZUV_KW_SYSTEM_COLOR(ZUV_KW_MEMBER) };
enum class BlackWhiteMode : std::uint8_t { ZUV_KW_BLACK_WHITE_MODE(ZUV_KW_MEMBER) };
enum class PresetPattern : std::uint8_t { ZUV_KW_PRESET_PATTERN(ZUV_KW_MEMBER) NoValue };  // NoValue: absent
enum class TileFlipMode : std::uint8_t { ZUV_KW_TILE_FLIP_MODE(ZUV_KW_MEMBER) };
enum class RectAlignment : std::uint8_t { ZUV_KW_RECT_ALIGNMENT(ZUV_KW_MEMBER) };
enum class BlipCompression : std::uint8_t { ZUV_KW_BLIP_COMPRESSION(ZUV_KW_MEMBER) };
enum class BlendMode : std::uint8_t { ZUV_KW_BLEND_MODE(ZUV_KW_MEMBER) };
enum class PresetLineDash : std::uint8_t { ZUV_KW_PRESET_LINE_DASH(ZUV_KW_MEMBER) };
enum class CompoundLine : std::uint8_t { ZUV_KW_COMPOUND_LINE(ZUV_KW_MEMBER) };
enum class LineEndType : std::uint8_t { ZUV_KW_LINE_END_TYPE(ZUV_KW_MEMBER) NoValue };  // NoValue: absent
enum class PenAlignment : std::uint8_t { ZUV_KW_PEN_ALIGNMENT(ZUV_KW_MEMBER) NoValue };  // NoValue: absent
enum class LineCap : std::uint8_t { ZUV_KW_LINE_CAP(ZUV_KW_MEMBER) };
enum class PresetShadowType : std::uint8_t { ZUV_KW_PRESET_SHADOW_TYPE(ZUV_KW_MEMBER) NoValue };  // NoValue: absent
enum class LightRigType : std::uint8_t { ZUV_KW_LIGHT_RIG_TYPE(ZUV_KW_MEMBER) };
enum class LightRigDirection : std::uint8_t { ZUV_KW_LIGHT_RIG_DIRECTION(ZUV_KW_MEMBER) };
enum class BevelPreset : std::uint8_t { ZUV_KW_BEVEL_PRESET(ZUV_KW_MEMBER) };
enum class PresetMaterial : std::uint8_t { ZUV_KW_PRESET_MATERIAL(ZUV_KW_MEMBER) };
enum class CameraPreset : std::uint8_t { ZUV_KW_CAMERA_PRESET(ZUV_KW_MEMBER) };
enum class TextShapeType : std::uint8_t { ZUV_KW_TEXT_SHAPE_TYPE(ZUV_KW_MEMBER) NoValue };  // NoValue: absent
enum class TextTabAlignment : std::uint8_t { ZUV_KW_TEXT_TAB_ALIGNMENT(ZUV_KW_MEMBER) };
enum class EditAs : std::uint8_t { ZUV_KW_EDIT_AS(ZUV_KW_MEMBER) };
enum class PresetShapeType : std::uint8_t { ZUV_KW_PRESET_SHAPE_TYPE(ZUV_KW_MEMBER) };

#undef ZUV_KW_MEMBER

PresetColor parse_preset_color(std::string_view text);  // else "black"
SchemeColor parse_scheme_color(std::string_view text);  // else NoValue
SystemColor parse_system_color(std::string_view text);  // else "window"
BlackWhiteMode parse_black_white_mode(std::string_view text);  // else "clr"
PresetPattern parse_preset_pattern(std::string_view text);  // else NoValue
TileFlipMode parse_tile_flip_mode(std::string_view text);  // else "none"
RectAlignment parse_rect_alignment(std::string_view text);  // else "ctr"
BlipCompression parse_blip_compression(std::string_view text);  // else "none"
BlendMode parse_blend_mode(std::string_view text);  // else "over"
PresetLineDash parse_preset_dash(std::string_view text);  // else "solid"
CompoundLine parse_compound_line(std::string_view text);  // else "sng"
LineEndType parse_line_end_type(std::string_view text);  // else NoValue
PenAlignment parse_pen_alignment(std::string_view text);  // else NoValue
LineCap parse_line_cap(std::string_view text);  // else "flat"
PresetShadowType parse_preset_shadow(std::string_view text);  // else NoValue
LightRigType parse_light_rig_type(std::string_view text);  // else "threePt"
LightRigDirection parse_light_rig_direction(std::string_view text);  // else "t"
BevelPreset parse_bevel_type(std::string_view text);  // else "circle"
PresetMaterial parse_preset_material(std::string_view text);  // else "warmMatte"
CameraPreset parse_preset_camera(std::string_view text);  // else "orthographicFront"
TextShapeType parse_text_shape_type(std::string_view text);  // else NoValue
TextTabAlignment parse_tab_alignment(std::string_view text);  // else "l"
EditAs parse_edit_as(std::string_view text);  // else "twoCell"

// Also the "dark", "light", "medium" and "Grey" spellings (190 in all).
// Name tables: the member's own keyword (short forms for colours).
std::string_view preset_color_name(PresetColor color);
std::string_view preset_pattern_name(PresetPattern pattern);
std::string_view preset_geometry_name(PresetShapeType shape);
std::string_view preset_camera_name(CameraPreset camera);

}  // namespace model
