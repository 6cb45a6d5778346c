// Building templates into views: the walk over a template's nodes, the
// control-flow nodes, one view per view node bound to the controller's
// values, and template dialogs and windows.
#include "framework/gui/description/uieventcollection.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/lists/ubitmaprotatetextdisplay.h"
#include "framework/gui/views/uanimatedbitmap.h"
#include "framework/gui/views/uanimatedimage.h"
#include "framework/gui/views/ucustomimage.h"
#include "framework/gui/views/urepeatedimage.h"
#include "framework/gui/views/uscaledimage.h"
#include "framework/gui/views/utiledborderimage.h"
#include "framework/gui/views/utiledmarginimage.h"

#include "framework/core/fcontroller.h"
#include "framework/core/utranslator.h"
#include "framework/gui/app/uapplication.h"
#include "framework/gui/app/ubaseview.h"
#include "framework/gui/app/ucursor.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/app/umodaldialog.h"
#include "framework/gui/app/utemplatebuilder.h"
#include "framework/gui/controls/ubitmapdisplay.h"
#include "framework/gui/controls/ubitmapscrollbar.h"
#include "framework/gui/controls/ubitmapslider.h"
#include "framework/gui/controls/ucheckbox.h"
#include "framework/gui/controls/uframe.h"
#include "framework/gui/controls/uhelpbutton.h"
#include "framework/gui/controls/uknob.h"
#include "framework/gui/controls/ulabel.h"
#include "framework/gui/controls/uprogressbar.h"
#include "framework/gui/controls/uradiogroup.h"
#include "framework/gui/controls/uscrolldisplay.h"
#include "framework/gui/controls/uswitch.h"
#include "framework/gui/controls/uupdownbox.h"
#include "framework/gui/description/fviewnode.h"
#include "framework/gui/description/fviewnodekinds.h"
#include "framework/gui/description/uidescription.h"
#include "framework/gui/draw/ubitmapfont.h"
#include "framework/gui/draw/ufilmstrip.h"
#include "framework/gui/draw/ufont.h"
#include "framework/gui/lists/ubitmaptextdisplay.h"
#include "framework/gui/lists/ucolumnscontroller.h"
#include "framework/gui/lists/uoptionmenu.h"
#include "framework/gui/lists/uselectallnoneview.h"
#include "framework/gui/lists/ustringlist.h"
#include "framework/gui/lists/utextdisplay.h"
#include "framework/gui/lists/utextedit.h"
#include "framework/gui/lists/utextview.h"
#include "framework/gui/lists/uvaluebox.h"
#include "framework/gui/values/uguivalues.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/uanimation.h"
#include "framework/gui/views/uimage.h"
#include "framework/gui/views/urackview.h"
#include "framework/gui/views/urowcolumn.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/useparatorview.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/views/uwindowmover.h"
#include "framework/gui/views/uwindowshape.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The named kind check comes before the cast, so null and an object that is no UValue both come
// back as null. Callers then treat a name that finds some other object as if nothing were bound.
UValue* buildAsValue(CmObject* object)
{
    return object && object->isKindOf("UValue") ? static_cast<UValue*>(object) : nullptr;
}

// Reads the scheme that is current at the moment of the call, which buildView may just have set
// for its template. Without a scheme it answers 0, so a size that was left open stays open.
int32_t buildMetric(int32_t index)
{
    UScheme* scheme = UScheme::getCurrent();
    return scheme ? scheme->getMetric(index) : 0;
}

// Zero width and height become the scheme's metrics.
URect buildDefaultSize(URect r, int32_t widthMetric, int32_t heightMetric)
{
    // Width and height are filled separately, and only when exactly zero. A rectangle from 10 to
    // 10 with a width metric of 80 becomes 10 to 90, while one from 10 to 50 keeps its width of
    // 40.
    if (r.right == r.left)
        r.right = FTypes::coordinateSum(r.left, buildMetric(widthMetric));
    if (r.bottom == r.top)
        r.bottom = FTypes::coordinateSum(r.top, buildMetric(heightMetric));
    return r;
}

// Asks the current scheme for a standard control; here kind 0 serves buttons, 2 check boxes, 3
// radio buttons, 4 scroll bars, 5 sliders, 6 knobs and 7 switches. Null comes back when there is
// no scheme, so a maker must have a fallback or accept making no view.
UView* buildSchemeControl(int32_t kind, const URect& r, int32_t style, UValue* value, const char* title)
{
    UScheme* scheme = UScheme::getCurrent();
    return scheme ? scheme->createControl(kind, r, style, value, title) : nullptr;
}

// A bitmap that is no film strip gives null just as a missing one does. The slider and knob makers
// rely on this to move on to their next variant when the skin names a plain bitmap.
UFilmStrip* buildFilmStrip(UBitmap* bitmap)
{
    return bitmap ? cmCast<UFilmStrip>(static_cast<CmObject*>(bitmap)) : nullptr;
}

// Fits the view to its contents with child layout switched off, so that the change of size does
// not rearrange the children that are being measured. The flag is false afterwards, whatever it
// was before.
void buildSizeToFit(UView* view)
{
    view->setNoChildLayout(true);
    view->sizeToFit(0, 0);
    view->setNoChildLayout(false);
}

// The view of a class that lives outside the builder, made by the control
// class registered under the class's name; null when none is.
UView* buildByClassName(const char* className, FViewNode* node, IController* controller)
{
    UIControlClassFactory factory = UIWizard::findControlClass(className);
    UView* view = factory ? factory(node, controller) : nullptr;
    // createNodeView sets the same attachment again once the maker has returned; here it is
    // already in place when the view leaves its factory.
    if (view && node->attachment)
        view->setAttachment(int16_t(node->attachment));
    return view;
}

// An image view chosen by the low byte of an image style.
UView* buildImage(const URect& r, UBitmap* bitmap, int32_t style, UValue* value)
{
    // The low byte picks the class and the higher bits stay options. Style 0x101 makes a
    // UScaledImage that receives 0x100, while 0x102 makes a URepeatedImage that receives the whole
    // 0x102. The value is used by the 0x8 case alone, and only 0x10 and 0x11 answer null for a
    // missing bitmap.
    switch (style & 0xFF) {
    case 0x1:
        return new UScaledImage(r, bitmap, style & ~0xFF);
    case 0x2:
    case 0x4:
    case 0x6:
        return new URepeatedImage(r, bitmap, style);
    case 0x8:
        return new UAnimatedImage(r, bitmap, 0x1, value, 0x11);
    case 0x10:
    case 0x11:
        return bitmap ? new UCustomImage(r, bitmap, style, nullptr) : nullptr;
    case 0x20:
        return new UTiledMarginImage(r, bitmap, style, 0);
    case 0x40:
        return new UTiledBorderImage(r, bitmap, style, 0);
    default:
        return new UImage(r, bitmap);
    }
}

// Fills the font only as a by-product of the search; when the answer is false the callers leave
// the view's own font alone and do not look at it.
bool buildHasFont(const FTagNode* node, UFont& font)
{
    return FFontNode::findFontFor(node, font);
}

// The builder of the innermost build that is running, null between builds. It is a plain pointer
// without a reference, set and put back only by BuildingScope and read by getBuilding.
UIWizard* gBuildingWizard = nullptr;

// Control classes that the builder asks build with the builder that asks.
class BuildingScope
{
public:
    // Remembers the builder it displaces, so builds of different builders can nest: if a control
    // class run by one builder starts a build with a second, the first is current again as soon as
    // the second's scope ends, on any return path.
    explicit BuildingScope(UIWizard* wizard)
        : outer(gBuildingWizard)
    {
        gBuildingWizard = wizard;
    }
    ~BuildingScope() { gBuildingWizard = outer; }
    BuildingScope(const BuildingScope&) = delete;
    BuildingScope& operator=(const BuildingScope&) = delete;

private:
    UIWizard* outer;
};

} // namespace

// The builder's entries nest (templates, children, one node's view); the
// outermost one starts the budget afresh.
class UIWizard::BuildScope
{
public:
    explicit BuildScope(UIWizard& wizard)
        : wizard(wizard)
    {
        // Only the step from depth 0 resets, so a buildView that calls buildChildren, which calls
        // createNodeView, runs at depth 3 on a single budget. Resetting at the start and not at
        // the end keeps wasBuildStopped answering for the last build after it has returned.
        if (wizard.buildDepth++ == 0) {
            wizard.buildSteps = 0;
            wizard.buildStopped = false;
        }
    }
    ~BuildScope() { --wizard.buildDepth; }
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;
    // Tells about this scope only when the scopes opened inside it are gone, as they are at the
    // end of buildView. The depth is then 1 for the outermost entry and at least 2 for a nested
    // one.
    bool isOutermost() const { return wizard.buildDepth == 1; }

private:
    UIWizard& wizard;
};

// Charges views one at a time and loops by their whole number of passes. A refusal spends nothing
// but sets buildStopped, which the walks test, so the build unwinds by itself without an error
// being handed through every level.
bool UIWizard::spendBuildSteps(const FTagNode* node, int64_t steps, bool loop)
{
    // After the first refusal everything is refused, even a request that would still fit. This
    // also keeps the first error text, which names the place where the limit was met.
    if (buildStopped)
        return false;
    // Compared by subtraction because a sum with a huge loop count could overflow. Accepted steps
    // never take buildSteps past the limit, so the difference is not negative. With 99990 spent, a
    // loop of 10 passes is accepted and one of 11 is refused.
    if (steps <= kMaxBuildSteps - buildSteps) {
        buildSteps += steps;
        return true;
    }
    buildStopped = true;
    // The innermost template is the one named in the error. The list is empty when buildChildren
    // or createNodeView was called directly, with no template being built.
    const char* templateName = building.empty() ? "" : building.back()->getName();
    const int32_t line = node ? node->line : 0;
    // The name is cut at 200 characters in the format, which leaves room in the buffer for the
    // fixed words and the numbers.
    char text[400];
    if (loop)
        std::snprintf(text, sizeof text, "Template \"%.200s\", line %d: a loop of %lld passes is more than a skin "
                      "build may make", templateName, line, static_cast<long long>(steps));
    else
        std::snprintf(text, sizeof text, "Template \"%.200s\", line %d: the build makes more than %lld views",
                      templateName, line, static_cast<long long>(kMaxBuildSteps));
    errorText = text;
    std::snprintf(text, sizeof text, "Line %d", line);
    errorContext = text;
    return false;
}

UView* UIWizard::createView(const char* templateName, IController* controller, UView* target)
{
    if (!description || !templateName)
        return nullptr;
    FTemplateNode* templateNode = description->findTemplate(templateName);
    return templateNode ? buildView(templateNode, controller, target) : nullptr;
}

// Makes or reuses the outer view, then sets controller, scheme, shape and background, and only
// then the children, because they depend on all of these. Size, attachment, the window's
// controller and the templateBuilt call follow when the children exist.
UView* UIWizard::buildView(FTemplateNode* templateNode, IController* controller, UView* target)
{
    if (!templateNode)
        return nullptr;
    // The scope must come before the test of buildStopped: an outermost call clears the flag of
    // the build before it, so the test below turns away only calls nested in a build that has
    // stopped.
    BuildScope budget(*this);
    if (buildStopped)
        return nullptr;
    // A template that names itself through its views would be built without end.
    if (std::find(building.begin(), building.end(), templateNode) != building.end()
        || int32_t(building.size()) >= kMaxTemplateNesting)
        return nullptr;
    // From here to the end each way out must pop the entry again. One left behind would make this
    // template look as if it were still being built, and later builds of it would answer null.
    building.push_back(templateNode);
    // A target is not charged since no view is made for it; a new UBaseView costs one step.
    if (!target && !spendBuildSteps(templateNode, 1, false)) {
        building.pop_back();
        return nullptr;
    }
    BuildingScope scope(this);

    URect r = templateNode->getRect();
    UView* view = target;
    UBaseView* base = nullptr;
    // A reused view is emptied, renamed and given the template's frame before anything is added,
    // so building into the same target again replaces its contents instead of adding to them.
    if (target) {
        target->removeAllViews();
        target->setName(templateNode->title.text());
        target->setFrame(r, false);
    } else {
        base = new UBaseView(r, 0, templateNode->title.text());
        base->setPersistentName(templateNode->getName());
        base->setShapeName(templateNode->getName());
        view = base;
    }
    // A template's data names a sub-controller for its whole subtree. If there is none of that
    // name the given controller stays in use, unlike a controller node in buildChildren, whose
    // children are then left out.
    if (!templateNode->data.isEmpty())
        if (IController* sub = controller ? controller->getController(templateNode->getData()) : nullptr)
            controller = sub;
    // Differs from base: asBase is also set for a target that happens to be a UBaseView, while
    // base is set only for a view made here. Style, limits and scheme go to both, the controller
    // only to the new one.
    auto* asBase = view->isKindOf("UBaseView") ? static_cast<UBaseView*>(view) : nullptr;
    if (asBase)
        asBase->setWindowStyle(uint32_t(templateNode->style));
    const URect& limits = templateNode->sizeLimit;
    // Four zeros mean that the template gives no limits; a single non-zero side is enough to pass
    // all four on.
    if (asBase && (limits.left || limits.top || limits.right || limits.bottom))
        asBase->setSizeLimits(limits);
    // The template's scheme has to be current before the children are built, because buildMetric
    // and buildSchemeControl take default sizes and standard controls from the current scheme.
    UScheme* scheme = nullptr;
    if (!templateNode->scheme.isEmpty())
        if (UISchemeClassFactory factory = findSchemeClass(templateNode->scheme.text()))
            scheme = factory(templateNode);
    if (scheme)
        UScheme::setCurrent(scheme);

    // The shape is stored on the template node and not on the view; getTemplateShape reads it from
    // there. It is set before the background is looked at, so a named shape wins over one cut from
    // the bitmap's mask.
    if (!templateNode->shape.isEmpty() && description)
        if (UComplexWindowShape* shape = description->getWindowShape(templateNode->shape.text()))
            templateNode->setWindowShape(shape);
    UView* content = view;
    if (!templateNode->background.isEmpty()) {
        if (UBitmap* bitmap = description ? description->getBitmap(templateNode->background.text()) : nullptr) {
            // A colour key cuts the window's outline, unless the template has one already.
            FBitmapNode* bitmapNode = description->findBitmapNode(templateNode->background.text());
            if (bitmapNode && bitmapNode->getMask() && !templateNode->getWindowShape()) {
                // The node keeps the shape alive after the release below. Since the node has a
                // shape from then on, a later build of the same template finds it and does not cut
                // a second one.
                auto* cut = new UWindowShape(bitmap, *bitmapNode->getMask());
                templateNode->setWindowShape(cut);
                cut->release();
            }
            URect imageFrame(0, 0, bitmap->getWidth(), bitmap->getHeight());
            if (UView* image = buildImage(imageFrame, bitmap, templateNode->backgroundStyle, nullptr)) {
                if (templateNode->backgroundStyle)
                    image->setAttachment(int16_t(UView::kAttachMask));
                // With a background image the children go into the image and no longer directly
                // into the view, so their coordinates count from the image's corner.
                view->addView(image);
                content = image;
            }
            // The view takes the bitmap's size and keeps its corner: a view at 20, 30 with a
            // bitmap of 400 by 300 ends at 420, 330. Child layout is off for the change, as the
            // image has its final frame already.
            view->setNoChildLayout(true);
            const URect& f = view->getFrame();
            view->setFrame(URect(f.left, f.top, FTypes::coordinateSum(f.left, bitmap->getWidth()),
                                 FTypes::coordinateSum(f.top, bitmap->getHeight())),
                           false);
            view->setNoChildLayout(false);
            // Replaces the template's own rectangle, so that a template without a size but with a
            // background counts as sized and is not fitted to its contents below.
            r = imageFrame;
        }
    }
    buildChildren(content, templateNode, controller);
    // A template without a size is fitted only now, because the fit needs the finished children.
    // The position is applied when both coordinates are above 0: a fitted frame of 200 by 100 with
    // position 40, 30 becomes 40, 30, 240, 130, while position 40, 0 moves nothing.
    if (r.isEmpty()) {
        buildSizeToFit(view);
        if (templateNode->position.x > 0 && templateNode->position.y > 0) {
            const URect& f = view->getFrame();
            view->setFrame(URect(templateNode->position.x, templateNode->position.y,
                                 FTypes::coordinateSum(templateNode->position.x, int64_t(f.right) - f.left),
                                 FTypes::coordinateSum(templateNode->position.y, int64_t(f.bottom) - f.top)),
                           true);
        }
    }
    if (templateNode->attachment)
        view->setAttachment(int16_t(templateNode->attachment));
    // A new view gets its controller after its contents are built; a target keeps whatever
    // controller its owner gave it.
    if (base)
        base->setController(controller);
    if (asBase && scheme)
        asBase->setScheme(scheme);
    // Comes last among the building steps, so the controller sees the view with its children,
    // frame, attachment and scheme in place. The controller told is the sub-controller if the
    // template's data named one.
    if (controller)
        controller->templateBuilt(view, templateNode);
    building.pop_back();
    // Nested builds hand their partial view back to their caller; only the outermost throws the
    // result away. A new view is released, but a target belongs to the caller and is only emptied.
    if (buildStopped && budget.isOutermost()) {
        // What was made up to the limit is no view of the skin.
        if (target)
            target->removeAllViews();
        else
            view->release();
        return nullptr;
    }
    return view;
}

namespace {

struct BuildLayout
{
    int32_t style;
    int32_t width;
    int32_t height;
    int32_t margin;
    int32_t spacing;
    int32_t attach;
    const char* title;
};

} // namespace

// Walks the nodes in order and recurses. Control-flow nodes build their children into the same
// parent, perhaps with another controller, symbol or variable, while frames and view nodes become
// the parent of their own children. The walk ends at the first node after the budget has run out.
void UIWizard::buildChildren(UView* parent, FTagNode* node, IController* controller)
{
    if (!parent || !node)
        return;
    BuildScope budget(*this);
    // The list may not change while it is walked; nodes are only read.
    for (size_t i = 0; i < node->children.size() && !buildStopped; ++i) {
        FTagNode* child = node->children[i];
        int32_t type = child->getType();
        switch (type) {
        case FFrameNode::kType:
        case FFrameRowNode::kType:
        case FFrameColNode::kType: {
            auto* frameNode = static_cast<FFrameNode*>(child);
            // A row frame adds 0x1; the column frame and the plain frame both add 0x2. The box is
            // made with 0x8 set in any case while it is filled, and gets its real style at the end
            // if the node did not ask for that bit.
            int32_t style = frameNode->style | (type == FFrameRowNode::kType ? 0x1 : 0x2);
            auto* box = new URowColumn(URect(0, 0, frameNode->width, frameNode->height), style | 0x8);
            box->setName(frameNode->title.text());
            box->setMetrics(frameNode->margin, frameNode->margin, frameNode->spacing, frameNode->spacing);
            buildChildren(box, child, controller);
            box->setNoChildLayout(true);
            box->sizeToFit(0, 0);
            URect f = box->getFrame();
            // The node's width and height are minimums for the fitted box: a width of 200 widens
            // contents of 150 to 200 but leaves contents of 260 at 260.
            if (frameNode->width > f.getWidth())
                f.right = FTypes::coordinateSum(f.left, frameNode->width);
            if (frameNode->height > f.getHeight())
                f.bottom = FTypes::coordinateSum(f.top, frameNode->height);
            box->setFrame(f, false);
            box->setNoChildLayout(false);
            if (frameNode->attach)
                box->setAttachment(int16_t(frameNode->attach));
            // The parent takes over the reference from new, which is why the box is not released
            // here. It is added only when its size is final.
            parent->addView(box);
            if (!(style & 0x8))
                box->setStyle(style);
            break;
        }
        case FVariantNode::kType:
            // A variant without a name is a plain group and is always built. Conditions are
            // evaluated during the build, so a later change of a symbol or value shows only after
            // building again.
            if (child->name.isEmpty() || evaluateCondition(child->getName(), controller))
                buildChildren(parent, child, controller);
            break;
        case FControllerNode::kType: {
            // Copied because the result of substitute is valid only until the next substitution,
            // and building the children substitutes more texts. When the controller has no
            // sub-controller of that name the whole subtree is left out.
            FString subName(substitute(child->getName()));
            if (IController* sub = controller ? controller->getController(subName.text()) : nullptr)
                buildChildren(parent, child, sub);
            break;
        }
        case FSeparatorViewNode::kType: {
            auto* separated = static_cast<FSeparatorViewNode*>(child);
            // The count taken before the build tells this node's views from those the parent held
            // already. With 2 views present and 3 added, only the 3 are looked at, and 2
            // separators are made between them.
            int32_t before = parent->getSubviewCount();
            buildChildren(parent, child, controller);
            UFilmStrip* strip = nullptr;
            if (!separated->bitmap.isEmpty() && description)
                strip = buildFilmStrip(description->getBitmap(separated->bitmap.text()));
            // The subviews are copied out first, since adding the separators below changes the
            // parent's own list.
            std::vector<UView*> added;
            if (const auto* list = parent->getSubviews())
                added.assign(list->begin() + std::min<size_t>(size_t(before), list->size()), list->end());
            // Written as k + 1 < size because size - 1 would wrap around to a huge number when the
            // node added no view.
            for (size_t k = 0; k + 1 < added.size(); ++k) {
                auto* separator = new USeparatorView(added[k], added[k + 1], separated->style, strip);
                separator->setMinSize1(separated->minTopLeft);
                separator->setMinSize2(separated->minBottomRight);
                // The controller may return the separator, another view in its place, or null to
                // have none. In the last two cases nobody else holds the separator made here, so
                // it is released.
                UView* use = controller ? controller->viewCreated(separator, separated) : separator;
                if (use)
                    parent->addView(use);
                if (use != separator)
                    separator->release();
            }
            break;
        }
        case FForLoopNode::kType: {
            auto* loop = static_cast<FForLoopNode*>(child);
            // The name pointer belongs to the loop node, which outlives the loop. The stack holds
            // the variable's reference, and the passes below write each new value straight into
            // the object on the stack.
            auto* variable = new UIWizardVariable(loop->getName(), CmVariant(int32_t(0)));
            pushVariable(variable);
            int32_t from = loop->range.x;
            int32_t to = loop->range.y;
            // A step of 0 or below builds nothing: the count divides by it.
            int64_t count = loop->step > 0 ? (int64_t(std::abs(int64_t(to) - from)) + 1) / loop->step : 0;
            // The end points decide the direction and the step gives only the distance. A range of
            // 0 to 9 with step 2 makes (9 + 1) / 2 = 5 passes: 0, 2, 4, 6, 8. A range of 5 to 1
            // with step 1 counts down from 5 to 1.
            int32_t increment = to > from ? loop->step : to < from ? -loop->step : 0;
            // Kept in 64 bits because it is advanced once more after the last pass, which near the
            // ends of the 32-bit range would overflow an int32_t.
            int64_t current = from;
            UPoint offset(0, 0);
            // Every pass is paid for before the first one runs.
            if (!spendBuildSteps(loop, count, true))
                count = 0;
            for (int64_t n = 0; n < count && !buildStopped; ++n) {
                variable->value = CmVariant(int32_t(current));
                current += increment;
                // What a failed condition does depends on the loop's style. With 0x1 the pass is
                // skipped and takes no room, as the offset does not advance. With 0x2 it is
                // skipped but leaves a gap. With neither bit the loop ends.
                if (!loop->condition.isEmpty() && !evaluateCondition(loop->condition.text(), controller)) {
                    if (loop->style & 0x1)
                        continue;
                    if (!(loop->style & 0x2))
                        break;
                } else {
                    // Only the views added in this pass are moved, by the offset summed over the
                    // earlier passes. With a loop offset of 50, a child placed at x 10 lands at
                    // 10, 60 and 110 in the first three passes.
                    int32_t before = parent->getSubviewCount();
                    buildChildren(parent, child, controller);
                    if ((offset.x || offset.y))
                        if (const auto* list = parent->getSubviews())
                            for (size_t k = size_t(before); k < list->size(); ++k) {
                                UView* v = (*list)[k];
                                URect f = v->getFrame();
                                f.offset(offset.x, offset.y);
                                v->setFrame(f, true);
                            }
                }
                offset.x += loop->offset.x;
                offset.y += loop->offset.y;
            }
            // Runs also after a refused budget or a break, so that each push has its pop and the
            // outer variables are on top again for the nodes that follow.
            if (UIWizardVariable* popped = popVariable())
                popped->release();
            break;
        }
        case FConditionNode::kType: {
            // Nothing may return between the two calls, or the symbol would stay defined for the
            // sibling nodes. When nested nodes set the same symbol, the inner one finds it defined
            // and leaves it so for the outer one.
            bool was = beginSymbolScope(child->getName());
            buildChildren(parent, child, controller);
            endSymbolScope(child->getName(), was);
            break;
        }
        case FMutableNode::kType: {
            auto* mutableNode = static_cast<FMutableNode*>(child);
            // Cuts a text at its bars, trims each piece and drops the empty ones, so "a | b||c"
            // gives a, b and c. Names and settings are therefore paired by their place among the
            // pieces that remain.
            auto split = [](const char* text) {
                std::vector<FString> pieces;
                for (const char* p = text;;) {
                    const char* bar = std::strchr(p, '|');
                    FTypes::String piece(p, bar ? int32_t(bar - p) : -1);
                    piece.trim();
                    if (!piece.isEmpty())
                        pieces.emplace_back(piece.text());
                    if (!bar)
                        break;
                    p = bar + 1;
                }
                return pieces;
            };
            // The variables keep bare pointers into these strings, so the list must stay alive and
            // unchanged until they are popped. It is complete before the first push, so no string
            // moves while it is in use.
            std::vector<FString> names = split(mutableNode->variable.text());
            std::vector<FString> settings = split(mutableNode->setting.text());
            for (size_t k = 0; k < names.size(); ++k)
                pushVariable(new UIWizardVariable(names[k].text(),
                                                  CmVariant(k < settings.size() ? settings[k].text() : "")));
            buildChildren(parent, child, controller);
            // Pops as many as were pushed: a name without a matching setting has been given a
            // variable too.
            for (size_t k = 0; k < names.size(); ++k)
                if (UIWizardVariable* popped = popVariable())
                    popped->release();
            break;
        }
        default:
            // Relies on the numbering of the node types: those below FViewNode::kType without a
            // case of their own make nothing and let their children through to the same parent. A
            // new control-flow node needs its own case above to have an effect.
            if (type < FViewNode::kType) {
                buildChildren(parent, child, controller);
            } else if (child->isKindOf(FViewNode::kType) && type != FTemplateNode::kType) {
                auto* viewNode = static_cast<FViewNode*>(child);
                // The parent holds the view when this returns, so the pointer is only borrowed and
                // is not released here. When it is null the node's children are not built either.
                UView* view = createNodeView(parent, viewNode, controller);
                if (view) {
                    // makeRadioGroup has already built the descendants of such a group, and
                    // building them again would double the buttons.
                    if (!view->isKindOf("URadioGroup"))
                        buildChildren(view, child, controller);
                    // createNodeView fitted the view before it had children, so it is fitted once
                    // more with them inside. A UBaseView is left out, because a nested template
                    // has been sized by its own buildView.
                    if (viewNode->getRect().isEmpty() && !view->isKindOf("UBaseView"))
                        buildSizeToFit(view);
                }
            }
            break;
        }
    }
}

namespace {

// One node's view as its kind makes it, from what createNodeView found for
// the node: its frame (a template may size it), bound value, font and
// substituted title.
struct NodeViewBuild
{
    UIWizard& wizard;
    FViewNode* node;
    IController* controller;
    // A reference to createNodeView's rectangle: makeView writes the size a template gave back
    // through it, and createNodeView then sees that the view needs no fitting.
    URect& r;
    const int32_t type;
    // Borrowed for the time of the build. createNodeView drops its own reference after the maker
    // has run, so a maker must not release the value.
    UValue* const value;
    const UFont& font;
    const bool hasFont;
    UIDescription* const skin;
    const FString& title;

    UBitmap* bitmapNamed(const char* name) const
    {
        return skin && name && *name ? skin->getBitmap(name) : nullptr;
    }
    // Looks the name up as it is written and in the controller alone, without the substitution and
    // the "ctrl:" and "glob:" names that findNodeValue handles.
    UValue* controllerValue(const char* name) const
    {
        return controller && name && *name ? buildAsValue(controller->findValue(name)) : nullptr;
    }

    UView* makeView();
    UView* makeAlignView();
    UView* makeAlternateView();
    UView* makeButton();
    UView* makeHelpButton();
    UView* makeSwitch();
    UView* makeCheckBox();
    UView* makeRadioButton();
    UView* makeRadioGroup();
    UView* makeScrollBar();
    UView* makeSlider();
    UView* makeKnob();
    UView* makeTextDisplay();
    UView* makeRationalBox();
    UView* makeUpDownBox();
    UView* makeImage();
    UView* makeLabel();
    UView* makeTextView();
    UView* makeExpandView();
    UView* makeRowColumn();
    UView* makeRackView();
    UView* makeBitmapScale();
    UView* makeBitmapDisplay();
    UView* makeFrameDecor();
    UView* makeMultiPane();
    UView* makeListBox();
    UView* makeProgressBar();
    UView* makeGraphicsView();
    UView* makeLinkView();
    UView* makeCustomView();
    UView* makeScrollDisplay();
    UView* makeTextEditor();
    UView* makePathSelector();
    UView* makeMatrixView();
    UView* makeExtensibleView();
    UView* makeHoverPad();
    UView* makeSizeHandle();
};

// The controller is asked first. For a plain view node the skin's templates come next, then the
// registered view classes, then an empty UView; for a control node the registered control classes
// and then the application. The first that answers wins.
UView* NodeViewBuild::makeView()
{
    UView* view = nullptr;
    // The node carries its substituted name while the others read it, since they get the node and
    // not the text. The original is put back before the single return; without that, the second
    // pass of a loop would find the name of the first pass and no variable in it.
    FString original = node->name;
    node->name = wizard.substitute(original.text());
    view = controller ? controller->createControl(node, skin) : nullptr;
    if (!view && type == FViewNode::kType) {
        // Once a template of that name exists the later choices are closed, even if buildView
        // answers null, for example because the template is already being built. The node then
        // makes no view rather than an unrelated one.
        FTemplateNode* templateNode = skin ? skin->findTemplate(node->getName()) : nullptr;
        if (templateNode) {
            IController* use = controller;
            if (!node->data.isEmpty() && controller)
                if (IController* sub = controller->getController(node->getData()))
                    use = sub;
            view = wizard.buildView(templateNode, use, nullptr);
            if (view) {
                // Each side the node leaves open is taken from the template. A node at 10, 20 with
                // no width and a height of 50 that names a template of 300 by 200 gets the frame
                // 10, 20, 310, 70.
                URect want = r;
                const URect& built = view->getFrame();
                if (node->width < 1)
                    want.right = FTypes::coordinateSum(want.left, int64_t(built.right) - built.left);
                if (node->height < 1)
                    want.bottom = FTypes::coordinateSum(want.top, int64_t(built.bottom) - built.top);
                if (want != built)
                    view->setFrame(want, true);
                // The template gave the size the node left open.
                r = want;
            }
        }
        if (!view && !templateNode)
            if (UIViewClassFactory factory = UIWizard::findViewClass(node->getName())) {
                view = factory(node, controller);
                if (view && node->attachment)
                    view->setAttachment(int16_t(node->attachment));
            }
        if (!view && !templateNode)
            view = new UView(r, title.text());
    } else if (!view) {
        auto* controlNode = static_cast<FControlNode*>(node);
        const char* className = controlNode->getAttributeText("class");
        if (*className)
            if (UIControlClassFactory factory = UIWizard::findControlClass(className)) {
                view = factory(node, controller);
                if (view && node->attachment)
                    view->setAttachment(int16_t(node->attachment));
            }
        // The application is the last resort for a control node; if it makes nothing either, the
        // node has no view.
        if (!view && gApplication)
            view = gApplication->createControl(node, controller);
    }
    node->name = original;
    return view;
}

UView* NodeViewBuild::makeAlignView()
{
    return new UAlignView(r, static_cast<FAlignViewNode*>(node)->style);
}

// Alternate views are reached through the registry only, so this kind makes no view until a
// control class of that name is registered. The other makers that merely call buildByClassName
// behave alike.
UView* NodeViewBuild::makeAlternateView()
{
    return buildByClassName("UAlternateView", node, controller);
}

// Unlike the knob this has no fallback class: without a current scheme the node makes no view.
UView* NodeViewBuild::makeButton()
{
    return buildSchemeControl(0, buildDefaultSize(r, 2, 1), 0, value, title.text());
}

UView* NodeViewBuild::makeHelpButton()
{
    return new UHelpButton(buildDefaultSize(r, 2, 1), 0, title.isEmpty() ? nullptr : title.text(),
                           static_cast<FHelpButtonNode*>(node)->locator.text());
}

// Tries the scheme's switch when the style asks for it, then chooses among the switch classes by
// title, bitmap, icon and blink value. Event handlers and the action command are attached at the
// end, whichever class was chosen below.
UView* NodeViewBuild::makeSwitch()
{
    UView* view = nullptr;
    auto* sw = static_cast<FSwitchNode*>(node);
    int32_t style = sw->style;
    if (style & USwitchBase::kSchemeFirst)
        view = buildSchemeControl(7, r, style, value, title.text());
    if (view)
        return view;
    // Both names are copied, because the second substitution would overwrite the text returned by
    // the first.
    FString bitmapName(wizard.substitute(sw->bitmap.text()));
    FString iconName(wizard.substitute(sw->icon.text()));
    UBitmap* bitmap = bitmapNamed(bitmapName.text());
    UBitmap* icon = bitmapNamed(iconName.text());
    // A switch with event handlers draws through an animated bitmap
    // (over its icon when it has one) that its animations can take over.
    UAnimatedBitmap* animated = nullptr;
    // The reference stands for the icon or the bitmap variable itself, so storing the animated
    // bitmap in it makes all the choices below draw through the wrapper. If the node has neither,
    // nothing is wrapped and animated stays null.
    if (sw->hasEventScripts())
        if (UBitmap*& drawn = icon ? icon : bitmap) {
            animated = new UAnimatedBitmap(drawn);
            drawn = animated;
        }
    if (!title.isEmpty()) {
        URect sized = buildDefaultSize(r, 2, 1);
        if (icon) {
            view = new UTransparentButton(sized, value, icon, style, title.text());
        } else {
            UTextSwitch* textSwitch = nullptr;
            // A title may be the name of a controller value. If that is a string value the switch
            // is given the value itself; if it is of another kind the title is shown as plain
            // text.
            if (UValue* text = controllerValue(title.text())) {
                if (text->isKindOf("UStringValue"))
                    textSwitch = new UTextSwitch(sized, bitmap, style, value, static_cast<UStringValue*>(text));
                else
                    textSwitch = new UTextSwitch(sized, bitmap, title.text(), style, value);
            } else if (sized.getHeight() == buildMetric(1) && (style == 0 || style == 4)) {
                // A switch of exactly the scheme's button height with style 0 or 4 is drawn as the
                // scheme's own button, so it matches the buttons around it.
                view = buildSchemeControl(0, sized, style, value, title.text());
            } else {
                textSwitch = new UTextSwitch(sized, bitmap, title.text(), style, value);
            }
            if (textSwitch) {
                textSwitch->setTextOffset(sw->offset);
                textSwitch->setTextFlags(sw->just);
                // Set here because the common font step in createNodeView looks only for text
                // displays, labels and check boxes.
                if (hasFont)
                    textSwitch->setFont(font);
                view = textSwitch;
            }
        }
    } else {
        // Without a title the bitmaps decide. A blink value found in the controller comes first
        // and needs a bitmap to blink; otherwise no bitmap means a transparent button, a bitmap
        // with an icon a UIconSwitch, and a bitmap alone a USwitch.
        UValue* blink = sw->blink.isEmpty() ? nullptr : controllerValue(sw->blink.text());
        if (blink)
            view = bitmap ? static_cast<UView*>(new UBlinkSwitch(r, bitmap, value, blink))
                          : new UTransparentButton(r, value, icon, style, nullptr);
        else if (!bitmap)
            view = new UTransparentButton(r, value, icon, style, nullptr);
        else if (icon) {
            auto* iconSwitch = new UIconSwitch(r, bitmap, icon, style, value);
            view = iconSwitch;
        } else
            view = new USwitch(r, value, bitmap, style);
    }
    if (view && sw->hasEventScripts())
        attachSwitchEvents(skin, sw, view, animated);
    // Drops the reference from new now that the switch has been given the bitmap and the events
    // have been attached. It must not come earlier, since attachSwitchEvents still gets the
    // pointer.
    if (animated)
        animated->release();
    // The property reads "category|name": "File|Open" sets category File and command Open. Without
    // a bar, or with the bar as first character, no command is set.
    if (view && (style & USwitchBase::kAction) && view->isKindOf("USwitchBase"))
        if (const char* action = node->getProperty("action")) {
            const char* bar = std::strchr(action, '|');
            if (bar && bar != action) {
                std::string category(action, size_t(bar - action));
                static_cast<USwitchBase*>(view)->setCommand(category.c_str(), bar + 1);
            }
        }
    return view;
}

UView* NodeViewBuild::makeCheckBox()
{
    UView* view = nullptr;
    auto* box = static_cast<FCheckBoxNode*>(node);
    // The same metric serves for both sides, so a box without a size becomes square. A bitmap
    // decides the class first, then the style's lowest bit, and the scheme's check box is what
    // remains.
    URect sized = buildDefaultSize(r, 9, 9);
    UBitmap* bitmap = bitmapNamed(box->bitmap.text());
    if (bitmap)
        view = new UBitmapCheckBox(sized, value, title.text(), bitmap);
    else if (box->style & 1)
        view = new UCrossBox(sized, value, title.text());
    else
        view = buildSchemeControl(2, sized, 0, value, title.text());
    if (view && view->isKindOf("UCheckBoxBase")) {
        auto* checkBox = static_cast<UCheckBoxBase*>(view);
        // The node's bits differ from the control's: 2 becomes 1 and 8 becomes 4, so a node style
        // of 0xA adds 5. The flags the control already had are kept.
        int16_t options = checkBox->getBoxFlags();
        if (box->style & 2)
            options |= 1;
        if (box->style & 8)
            options |= 4;
        checkBox->setBoxFlags(options);
    }
    return view;
}

UView* NodeViewBuild::makeRadioButton()
{
    return buildSchemeControl(3, buildDefaultSize(r, 8, 8), 0, value, title.text());
}

// A string list value is shown by one control that draws the choices itself. Otherwise a
// URadioGroup is made and filled here, which is why buildChildren leaves the children of such a
// group alone.
UView* NodeViewBuild::makeRadioGroup()
{
    UView* view = nullptr;
    auto* group = static_cast<FRadioGroupNode*>(node);
    if (value && value->isKindOf("UStringListValue")) {
        view = new URadioGroupControl(r, group->align == 2 ? 512 : 256, value);
        return view;
    }
    auto* radio = new URadioGroup(r, nullptr, value, group->style);
    // The group's descendants are built flat into it, stacked by "align".
    std::vector<FViewNode*> nodes;
    // An explicit stack, filled in reverse so that the nodes come out in the order of the skin
    // text: children A with a child A1, and then B, are visited as A, A1, B.
    std::vector<FTagNode*> stack(node->children.rbegin(), node->children.rend());
    while (!stack.empty()) {
        FTagNode* n = stack.back();
        stack.pop_back();
        // The jump comes before the children are pushed, so a variant whose condition fails drops
        // out with everything below it.
        if (n->getType() == FVariantNode::kType && !n->name.isEmpty()
            && !wizard.evaluateCondition(n->getName(), controller))
            continue;
        if (n->isKindOf(FViewNode::kType) && n->getType() != FTemplateNode::kType)
            nodes.push_back(static_cast<FViewNode*>(n));
        stack.insert(stack.end(), n->children.rbegin(), n->children.rend());
    }
    // The room used so far along the stacking direction. With align 1, spacing 4 and two buttons
    // 20 high at top 0, the first stays at 0 to 20, the sum becomes 24 and the second goes to 24
    // to 44. Other non-zero values of align stack sideways, and 0 leaves the frames as built.
    int32_t sum = 0;
    for (FViewNode* n : nodes) {
        UView* child = wizard.createNodeView(radio, n, controller);
        // A node that made no view takes no room and no spacing, so the stack closes up over it.
        if (!child || !group->align)
            continue;
        const URect& built = child->getFrame();
        URect f = built;
        if (group->align == 1) {
            f.top = FTypes::coordinateSum(built.top, sum);
            f.bottom = FTypes::coordinateSum(built.bottom, sum);
            sum = FTypes::coordinateSum(sum, int64_t(f.bottom) - f.top, group->spacing);
        } else {
            f.left = FTypes::coordinateSum(built.left, sum);
            f.right = FTypes::coordinateSum(built.right, sum);
            sum = FTypes::coordinateSum(sum, int64_t(f.right) - f.left, group->spacing);
        }
        child->setFrame(f, false);
    }
    view = radio;
    return view;
}

UView* NodeViewBuild::makeScrollBar()
{
    UView* view = nullptr;
    auto* bar = static_cast<FScrollBarNode*>(node);
    URect sized = buildDefaultSize(r, 6, 6);
    // The bitmap bar is used only if the skin finds the named collection; an unknown name falls
    // back to the scheme's scroll bar.
    UBitmapCollection* bitmaps =
        skin && !bar->bitmaps.isEmpty() ? skin->getBitmapCollection(bar->bitmaps.text()) : nullptr;
    if (bitmaps)
        view = new UBitmapScrollBar(sized, bitmaps, bar->style, value, true, 2, 4);
    else
        view = buildSchemeControl(4, sized, bar->style, value, nullptr);
    return view;
}

UView* NodeViewBuild::makeSlider()
{
    UView* view = nullptr;
    auto* slider = static_cast<FSliderNode*>(node);
    URect work = r;
    UFilmStrip* ribbon = buildFilmStrip(bitmapNamed(slider->bitmap.text()));
    // A slider without a size takes that of its strip. The frame is changed in a copy, so the
    // rectangle seen by createNodeView stays as the node gave it.
    if (ribbon && work.isEmpty())
        work = URect(0, 0, ribbon->getWidth(), ribbon->getHeight());
    // The names decide here and not the bitmaps found: a node that names a handle or background
    // gets a UBitmapSlider even when a bitmap is not there and null is passed for it.
    if (!slider->handle.isEmpty() || !slider->background.isEmpty()) {
        auto* bitmapSlider =
            new UBitmapSlider(work, slider->style, value, buildFilmStrip(bitmapNamed(slider->handle.text())),
                              buildFilmStrip(bitmapNamed(slider->background.text())), slider->offset);
        bitmapSlider->setStripColor(slider->stripColor);
        view = bitmapSlider;
    } else if (ribbon) {
        view = new URibbonSlider(work, slider->style & 0xFFFF, value, ribbon, 16,
                                 buildFilmStrip(bitmapNamed(slider->handle.text())));
    } else {
        view = buildSchemeControl(5, work, slider->style, value, nullptr);
    }
    return view;
}

UView* NodeViewBuild::makeKnob()
{
    UView* view = nullptr;
    auto* knob = static_cast<FKnobNode*>(node);
    URect work = r;
    // The order is the strip with all positions, then a background with a handle, then the
    // scheme's knob. The plain UKnob at the end means that a knob node makes a view even without
    // any bitmap or scheme.
    if (UFilmStrip* strip = buildFilmStrip(bitmapNamed(knob->bitmap.text()))) {
        if (work.isEmpty())
            work = URect(0, 0, strip->getWidth(), strip->getHeight());
        view = new UAnimatedKnob(work, knob->style & 0xFFFF, value, strip);
    } else if (UFilmStrip* back = buildFilmStrip(bitmapNamed(knob->background.text()))) {
        view = new UBitmapKnob(work, knob->style & 0xFFFF, value, bitmapNamed(knob->handle.text()), back,
                               knob->offset);
    } else {
        view = buildSchemeControl(6, work, knob->style, value, nullptr);
        if (!view)
            view = new UKnob(work, knob->style & 0xFFFF, value);
    }
    return view;
}

UView* NodeViewBuild::makeTextDisplay()
{
    UView* view = nullptr;
    auto* text = static_cast<FTextDisplayNode*>(node);
    URect sized = buildDefaultSize(r, 4, 3);
    // A width of -1 is passed on only to the plain text display; for the other kinds it becomes 0.
    int32_t width = text->displayWidth == -1 && type != FTextDisplayNode::kType ? 0 : text->displayWidth;
    UTextDisplay* display = nullptr;
    switch (type) {
    case FEditNode::kType:
        display = new UTextEdit(sized, text->style, value, title.text(), width);
        break;
    case FValueBoxNode::kType:
        display = new UValueBox(sized, text->style, value, title.text(), width);
        break;
    case FOptionMenuNode::kType: {
        auto* menu = new UOptionMenu(sized, text->style, value, title.text(), width);
        menu->setPopupRect(static_cast<FOptionMenuNode*>(node)->popupRect);
        display = menu;
        break;
    }
    case FOptionToggleNode::kType:
        display = new UOptionToggle(sized, text->style, value, title.text(), width);
        break;
    case FBitmapTextDisplayNode::kType: {
        auto* bitmapText = static_cast<FBitmapTextDisplayNode*>(node);
        UBitmapFont* bitmapFont =
            skin && !bitmapText->bitmapFont.isEmpty() ? skin->getBitmapFont(bitmapText->bitmapFont.text()) : nullptr;
        // The rotating class needs both a bitmap font and one of these style bits. Without a font
        // all styles fall back to UTextDisplay, so the display is never null when the
        // justification is set below.
        if (bitmapFont && (text->style & 0x78000))
            display = new UBitmapRotateTextDisplay(sized, text->style, value, bitmapFont, title.text());
        else if (bitmapFont)
            display = new UBitmapTextDisplay(sized, text->style, value, bitmapFont, title.text());
        else
            display = new UTextDisplay(sized, text->style, value, title.text(), width);
        break;
    }
    default:
        display = new UTextDisplay(sized, text->style, value, title.text(), width);
        break;
    }
    display->setJustification(text->just);
    if (text->background)
        display->setBrush(*text->background);
    view = display;
    return view;
}

// Hands over the node's title as it is written, not the substituted copy that most titled controls
// take.
UView* NodeViewBuild::makeRationalBox()
{
    UView* view = nullptr;
    auto* box = new URationalValueBox(buildDefaultSize(r, 2, 1), static_cast<FTextDisplayNode*>(node)->style,
                                      node->title.text(), value);
    box->setJustification(static_cast<FTextDisplayNode*>(node)->just);
    view = box;
    return view;
}

UView* NodeViewBuild::makeUpDownBox()
{
    return new UUpDownBox(buildDefaultSize(r, 1, 1), static_cast<FUpDownBoxNode*>(node)->style, value,
                          node->title.text());
}

UView* NodeViewBuild::makeImage()
{
    UView* view = nullptr;
    auto* image = static_cast<FImageNode*>(node);
    FString name(wizard.substitute(image->bitmap.text()));
    view = buildImage(r, bitmapNamed(name.text()), image->style, value);
    if (view) {
        view->setName(node->title.text());
        if (view->isKindOf("UAnimatedImage")) {
            int32_t mode = parseAnimationModeWords(node->getProperty("animation-mode"));
            UAnimation* animation = static_cast<UAnimatedImage*>(view)->getAnimation();
            // Replaces only the four bits of 0xF0 and keeps the others: flags 0x31 with mode 0x40
            // become 0x41. A mode of 0 means that the node gave none, and the image's own flags
            // stay.
            if (animation && mode)
                animation->setFlags(uint16_t((animation->getFlags() & ~0xF0) | (mode & 0xF0)));
        }
    }
    return view;
}

UView* NodeViewBuild::makeLabel()
{
    UView* view = nullptr;
    auto* label = static_cast<FLabelNode*>(node);
    FTypes::String text(title.text());
    // The value's text replaces the title once, at build time. The label is not given the value,
    // so it keeps that text until it is set anew or the template is built again.
    if (value)
        value->toString(text);
    view = new ULabel(buildDefaultSize(r, 4, 3), text.text(), label->just, label->style);
    return view;
}

UView* NodeViewBuild::makeTextView()
{
    UView* view = nullptr;
    auto* textView = new UTextView(r, node->title.text(), static_cast<FTextViewNode*>(node)->just, value);
    if (hasFont)
        textView->setFont(font);
    view = textView;
    return view;
}

UView* NodeViewBuild::makeExpandView()
{
    return buildByClassName("UExpandView", node, controller);
}

UView* NodeViewBuild::makeRowColumn()
{
    UView* view = nullptr;
    auto* rowcol = static_cast<FRowColumnNode*>(node);
    auto* box = new URowColumn(r, rowcol->style);
    box->setName(node->title.text());
    box->setMetrics(rowcol->spacingPosition.x, rowcol->spacingPosition.y, rowcol->spacingSize.x,
                    rowcol->spacingSize.y);
    box->setStep(rowcol->cellSize);
    view = box;
    return view;
}

UView* NodeViewBuild::makeRackView()
{
    UView* view = nullptr;
    auto* rack = static_cast<FRowColumnNode*>(node);
    auto* box = new URackView(r, value);
    box->setMetrics(rack->spacingPosition.x, rack->spacingPosition.y, rack->spacingSize.x, rack->spacingSize.y);
    view = box;
    return view;
}

UView* NodeViewBuild::makeBitmapScale()
{
    UView* view = nullptr;
    auto* scale = static_cast<FBitmapScaleNode*>(node);
    UBitmap* full = bitmapNamed(scale->bitmap.text());
    UBitmap* empty = bitmapNamed(scale->background.text());
    // Both pictures are needed to draw a scale; with one of them missing the node makes no view.
    if (!full || !empty)
        return view;
    // The maximum is optional, and a name the controller does not know counts as none.
    UValue* maximum = controllerValue(scale->maximum.text());
    auto* made = maximum ? new UBitmapScale(r, value, maximum, scale->style, full, empty, scale->offset)
                         : new UBitmapScale(r, value, scale->style, full, empty, scale->offset);
    made->setStep(scale->segmentSize);
    made->setName(node->title.text());
    view = made;
    return view;
}

UView* NodeViewBuild::makeBitmapDisplay()
{
    UView* view = nullptr;
    auto* display = static_cast<FBitmapDisplayNode*>(node);
    if (UBitmap* bitmap = bitmapNamed(display->bitmap.text())) {
        view = new UBitmapDisplay(r, value, bitmap, display->style);
        view->setName(node->title.text());
    }
    return view;
}

UView* NodeViewBuild::makeFrameDecor()
{
    UView* view = nullptr;
    auto* decor = static_cast<FFrameDecorNode*>(node);
    auto* frame = new UFrame(r, decor->style, nullptr);
    // In mode 1 the colour text is a name in the application's scheme, tried first as an indexed
    // colour and then as a named one, with a default brush if both fail. In other modes a ready
    // brush wins, and only then is the text parsed as a colour; one that does not parse sets no
    // background.
    if (decor->mode == 1) {
        UScheme* scheme = UScheme::getApplicationScheme();
        int32_t index = UScheme::findColorIndex(decor->bgcolor.text());
        UColor color;
        if (scheme && index >= 0)
            frame->setBackground(UBrush(scheme->getColor(index)));
        else if (scheme && scheme->findColor(decor->bgcolor.text(), color))
            frame->setBackground(UBrush(color));
        else
            frame->setBackground(UBrush());
    } else if (decor->background) {
        frame->setBackground(*decor->background);
    } else if (!decor->bgcolor.isEmpty()) {
        UColor color;
        if (UISyntax::parseColor(wizard.substitute(decor->bgcolor.text()), color))
            frame->setBackground(UBrush(color));
    }
    if (!node->title.isEmpty())
        frame->setName(node->title.text());
    if (node->attachment)
        frame->setAttachment(int16_t(node->attachment));
    view = frame;
    return view;
}

UView* NodeViewBuild::makeMultiPane()
{
    return buildByClassName((static_cast<FMultiPaneNode*>(node)->style & 0x8) ? "UTabView" : "UMultiPane", node,
                            controller);
}

UView* NodeViewBuild::makeListBox()
{
    UView* view = nullptr;
    // The controller may supply its own list here, as in makeView, but it sees the node's name
    // without substitution.
    view = controller ? controller->createControl(node, skin) : nullptr;
    if (!view) {
        // The list box keeps a value of its own when given none, without letting go of it.
        UValue* own = value ? nullptr : new UIntValue;
        view = new UListBox(r, uint64_t(uint32_t(static_cast<FListBoxNode*>(node)->style)), node->title.text(),
                            value ? value : own);
        if (own)
            own->release();
    }
    return view;
}

UView* NodeViewBuild::makeProgressBar()
{
    UView* view = nullptr;
    auto* bar = new UProgressBar(r, value, static_cast<FProgressBarNode*>(node)->style);
    if (!node->title.isEmpty())
        bar->setText(node->title.text());
    view = bar;
    return view;
}

UView* NodeViewBuild::makeGraphicsView()
{
    return buildByClassName("UGraphicsView", node, controller);
}

UView* NodeViewBuild::makeLinkView()
{
    return buildByClassName("ULinkView", node, controller);
}

UView* NodeViewBuild::makeCustomView()
{
    return buildByClassName("UCustomView", node, controller);
}

UView* NodeViewBuild::makeScrollDisplay()
{
    UView* view = nullptr;
    auto* scroll = static_cast<FScrollDisplayNode*>(node);
    UValue* mode = controllerValue(scroll->modeValue.text());
    UBitmapFont* bitmapFont =
        skin && !scroll->bitmapFont.isEmpty() ? skin->getBitmapFont(scroll->bitmapFont.text()) : nullptr;
    UScrollDisplay* display = nullptr;
    if (bitmapFont) {
        auto* definition = new UBitmapScrollDisplayDef(bitmapFont);
        display = new UScrollDisplay(r, value, 0, definition, mode, node->title.text());
        // The display has the definition by now, so the reference from new is dropped.
        definition->release();
    } else {
        display = new UScrollDisplay(r, value, 0, nullptr, mode, node->title.text());
    }
    // The node's values stand even where the skin left them out.
    display->setMotion(scroll->step, scroll->distance, scroll->rate);
    view = display;
    return view;
}

UView* NodeViewBuild::makeTextEditor()
{
    return buildByClassName("UTextEditorView", node, controller);
}

UView* NodeViewBuild::makePathSelector()
{
    return buildByClassName("UPathSelectorView", node, controller);
}

UView* NodeViewBuild::makeMatrixView()
{
    return buildByClassName("UMatrixView", node, controller);
}

UView* NodeViewBuild::makeExtensibleView()
{
    UView* view = nullptr;
    // The view needs both a value and a base template that the skin really contains; with either
    // missing nothing is made, and the registered class is not asked.
    if (value && skin && skin->findTemplate(static_cast<FExtensibleViewNode*>(node)->base.text()))
        view = buildByClassName("UExtensibleView", node, controller);
    return view;
}

UView* NodeViewBuild::makeHoverPad()
{
    return buildByClassName("UHoverPad", node, controller);
}

UView* NodeViewBuild::makeSizeHandle()
{
    return new USizeHandle(r, 1, 1);
}

// The view node kinds: each kind's maker, and whether the node binds a value
// by its name before the maker runs. A kind not listed binds one and makes
// no view.
struct NodeViewKind
{
    int32_t type;
    // A pointer to a member function, so that one table serves all kinds and createNodeView needs
    // no switch of its own.
    UView* (NodeViewBuild::*make)();
    bool bindsValue;
};

// A new kind of view node needs a row here, otherwise it makes no view and buildChildren passes
// over its children as well. Several kinds may share a maker, which then tells them apart by the
// type, as makeTextDisplay does. Rows with false leave the name to the maker instead of looking it
// up as a value.
const NodeViewKind kNodeViewKinds[] = {
    { FViewNode::kType, &NodeViewBuild::makeView, false },
    { FControlNode::kType, &NodeViewBuild::makeView, false },
    { FAlignViewNode::kType, &NodeViewBuild::makeAlignView, false },
    { FAlternateViewNode::kType, &NodeViewBuild::makeAlternateView, true },
    { FButtonNode::kType, &NodeViewBuild::makeButton, true },
    { FHelpButtonNode::kType, &NodeViewBuild::makeHelpButton, true },
    { FSwitchNode::kType, &NodeViewBuild::makeSwitch, true },
    { FCheckBoxNode::kType, &NodeViewBuild::makeCheckBox, true },
    { FRadioButtonNode::kType, &NodeViewBuild::makeRadioButton, true },
    { FBitmapRadioButtonNode::kType, &NodeViewBuild::makeRadioButton, true },
    { FRadioGroupNode::kType, &NodeViewBuild::makeRadioGroup, true },
    { FScrollBarNode::kType, &NodeViewBuild::makeScrollBar, true },
    { FSliderNode::kType, &NodeViewBuild::makeSlider, true },
    { FKnobNode::kType, &NodeViewBuild::makeKnob, true },
    { FTextDisplayNode::kType, &NodeViewBuild::makeTextDisplay, true },
    { FEditNode::kType, &NodeViewBuild::makeTextDisplay, true },
    { FValueBoxNode::kType, &NodeViewBuild::makeTextDisplay, true },
    { FOptionMenuNode::kType, &NodeViewBuild::makeTextDisplay, true },
    { FOptionToggleNode::kType, &NodeViewBuild::makeTextDisplay, true },
    { FBitmapTextDisplayNode::kType, &NodeViewBuild::makeTextDisplay, true },
    { FRationalBoxNode::kType, &NodeViewBuild::makeRationalBox, true },
    { FUpDownBoxNode::kType, &NodeViewBuild::makeUpDownBox, true },
    { FImageNode::kType, &NodeViewBuild::makeImage, true },
    { FLabelNode::kType, &NodeViewBuild::makeLabel, true },
    { FTextViewNode::kType, &NodeViewBuild::makeTextView, true },
    { FExpandViewNode::kType, &NodeViewBuild::makeExpandView, true },
    { FRowColumnNode::kType, &NodeViewBuild::makeRowColumn, true },
    { FRackViewNode::kType, &NodeViewBuild::makeRackView, true },
    { FBitmapScaleNode::kType, &NodeViewBuild::makeBitmapScale, true },
    { FBitmapDisplayNode::kType, &NodeViewBuild::makeBitmapDisplay, true },
    { FFrameDecorNode::kType, &NodeViewBuild::makeFrameDecor, true },
    { FMultiPaneNode::kType, &NodeViewBuild::makeMultiPane, true },
    { FListBoxNode::kType, &NodeViewBuild::makeListBox, true },
    { FProgressBarNode::kType, &NodeViewBuild::makeProgressBar, true },
    { FGraphicsViewNode::kType, &NodeViewBuild::makeGraphicsView, true },
    { FLinkViewNode::kType, &NodeViewBuild::makeLinkView, true },
    { FCustomViewNode::kType, &NodeViewBuild::makeCustomView, false },
    { FScrollDisplayNode::kType, &NodeViewBuild::makeScrollDisplay, true },
    { FTextEditorNode::kType, &NodeViewBuild::makeTextEditor, true },
    { FPathSelectorNode::kType, &NodeViewBuild::makePathSelector, true },
    { FMatrixViewNode::kType, &NodeViewBuild::makeMatrixView, true },
    { FExtensibleViewNode::kType, &NodeViewBuild::makeExtensibleView, true },
    { FHoverPadNode::kType, &NodeViewBuild::makeHoverPad, true },
    { FSizeHandleNode::kType, &NodeViewBuild::makeSizeHandle, true },
};

const NodeViewKind* findNodeViewKind(int32_t type)
{
    for (const NodeViewKind& kind : kNodeViewKinds)
        if (kind.type == type)
            return &kind;
    return nullptr;
}

} // namespace

UIWizard* UIWizard::getBuilding()
{
    // Factories are called with just a node and a controller, so this is how they reach the
    // builder at work and its description. Outside a build the process's builder answers, and is
    // made if need be.
    return gBuildingWizard ? gBuildingWizard : getInstance();
}

UValue* UIWizard::findNodeValue(FViewNode* node, IController* controller, UValue*& owned)
{
    // Cleared before the first return, so the caller can release it whenever it is not null. A
    // value found by UGuiValues comes back both as the result and as owned; one from the
    // controller is only borrowed.
    owned = nullptr;
    if (!node || node->name.isEmpty())
        return nullptr;
    FString valueName(substitute(node->getName()));
    owned = UGuiValues::findValue(valueName.text(), controller);
    if (owned)
        return owned;
    return controller ? buildAsValue(controller->findValue(valueName.text())) : nullptr;
}

// Binds the value, lets the kind's maker build the view, charges it, applies the settings common
// to all kinds, offers the view to the controller and adds it to the parent. Children are left to
// the caller.
UView* UIWizard::createNodeView(UView* parent, FViewNode* node, IController* controller)
{
    if (!node)
        return nullptr;
    BuildScope budget(*this);
    if (buildStopped)
        return nullptr;
    BuildingScope scope(this);
    URect r = node->getRect();
    int32_t type = node->getType();
    UValue* value = nullptr;
    UValue* ownedValue = nullptr;
    const NodeViewKind* kind = findNodeViewKind(type);
    if (!kind || kind->bindsValue)
        value = findNodeValue(node, controller, ownedValue);
    UFont font;
    bool hasFont = buildHasFont(node, font);
    UIDescription* skin = description;
    // Copied out of the shared buffer, because the makers substitute further texts while they
    // still use the title.
    FString title(substitute(node->title.text()));

    UView* view = nullptr;
    if (kind) {
        // The braces fill the members by position, so their order in NodeViewBuild must match this
        // list.
        NodeViewBuild build { *this, node, controller, r, type, value, font, hasFont, skin, title };
        view = (build.*kind->make)();
    }

    // Charged after the maker has run, as only then is it known whether there is a view. A node
    // that names a template costs two steps, one for the template's view in buildView and one
    // here.
    if (view && !spendBuildSteps(node, 1, false)) {
        view->release();
        view = nullptr;
    }
    if (view) {
        // The common steps every view takes from its node.
        if (hasFont) {
            if (view->isKindOf("UTextDisplay"))
                static_cast<UTextDisplay*>(view)->setFont(font);
            if (view->isKindOf("ULabel"))
                static_cast<ULabel*>(view)->setFont(font);
            else if (view->isKindOf("UCheckBoxBase"))
                static_cast<UCheckBoxBase*>(view)->setTitleFont(font);
        }
        if (type == FControlNode::kType && view->isKindOf("UTextDisplay")) {
            UColor color;
            auto* controlNode = static_cast<FControlNode*>(node);
            if (controlNode->attributes && controlNode->attributes->getColorAttribute("bgcolor", color))
                static_cast<UTextDisplay*>(view)->setBrush(UBrush(color));
        }
        if (!node->tip.isEmpty())
            view->setTooltip(substitute(node->tip.text()));
        if (node->attachment)
            view->setAttachment(int16_t(node->attachment));
        // Tests the rectangle after the maker has run, so a view that took its size from a
        // template is not fitted again. Any children are still to come, and buildChildren repeats
        // the fit with them.
        if (r.isEmpty())
            buildSizeToFit(view);
        if (node->noFocus)
            view->setFocusable(false);
        if (controller) {
            // The controller sees the view with its settings applied and may return it, a
            // substitute or null. If it is not the same view, the one made here is released; after
            // null nothing is added to the parent and the caller gets null.
            UView* use = controller->viewCreated(view, node);
            if (use != view)
                view->release();
            view = use;
        }
    }
    if (view && parent) {
        // The cursor view goes in just before the view and covers the same frame, which is taken
        // after the controller may have swapped the view.
        if (!node->cursor.isEmpty() && skin)
            if (UCursor* cursor = skin->getCursor(node->cursor.text()))
                parent->addView(new UCursorView(view->getFrame(), cursor));
        parent->addView(view);
    }
    // Released on the way out even if no view was made. It must wait until here because the maker
    // and the controller's viewCreated still run with the value.
    if (ownedValue)
        ownedValue->release();
    return view;
}

void UIWizard::placeInWindow(UView* view, UWindow* window, int32_t margin)
{
    if (!view || !window)
        return;
    // A window without a scheme gets no margin when the caller asks for the scheme's.
    if (margin < 0)
        margin = window->getScheme() ? window->getScheme()->getMetric(0) : 0;
    window->addView(view);
    window->setNoChildLayout(true);
    window->sizeToFit(margin, margin);
    window->setNoChildLayout(false);
    // Must follow the fit, since the fitted size becomes the smallest allowed. The largest 32-bit
    // values leave growth unlimited.
    window->setSizeLimits(URect(window->getWidth(), window->getHeight(), 0x7FFFFFFF, 0x7FFFFFFF));
}

bool UIWizard::runTemplateDialog(const char* templateName, IController* controller, int32_t style, const char* title,
                                 int32_t margin)
{
    // The application scheme is current by default: restore that as no scheme, held by nobody.
    UScheme* saved = UScheme::getCurrent() == UScheme::getApplicationScheme() ? nullptr : UScheme::getCurrent();
    // Made current before the template is built, so that the controls and default sizes come from
    // the dialog scheme. Both ways out below put the saved scheme back.
    if (UScheme* dialogScheme = UScheme::getDialogScheme())
        UScheme::setCurrent(dialogScheme);
    FTemplateNode* templateNode = description && templateName ? description->findTemplate(templateName) : nullptr;
    UView* view = templateNode ? buildView(templateNode, controller, nullptr) : nullptr;
    if (!view) {
        UScheme::setCurrent(saved);
        return false;
    }
    const char* name = title && *title ? title : view->getName();
    // The size of 100 by 100 is only a start; placeInWindow fits the dialog around the view at
    // once.
    auto* dialog = new UModalDialog(URect(0, 0, 100, 100), style, name ? name : "");
    placeInWindow(view, dialog, margin);
    // Searches depth first, in the order of the subviews, for the first control marked as default
    // button. The reversed insertion makes the first subview come off the stack first. A dialog
    // that already has a default control is left as it is.
    std::vector<UView*> pending { dialog };
    while (!pending.empty() && !dialog->getDefaultControl()) {
        UView* v = pending.back();
        pending.pop_back();
        if (v != dialog && v->isKindOf("UControl") && static_cast<UControl*>(v)->isDefaultButton()) {
            dialog->setDefaultControl(static_cast<UControl*>(v));
            break;
        }
        if (const auto* list = v->getSubviews())
            pending.insert(pending.end(), list->rbegin(), list->rend());
    }
    dialog->setController(controller);
    dialog->moveOnScreen();
    // Returns when the dialog is closed. The controller is then taken off before the release, so
    // the dialog no longer refers to it while it goes away.
    dialog->runModal();
    dialog->setController(nullptr);
    dialog->release();
    UScheme::setCurrent(saved);
    return true;
}

UWindow* UIWizard::openTemplateWindow(const char* templateName, IController* controller, int32_t style,
                                      const char* title, int32_t margin)
{
    // Clears any scheme left current, so the window is built in the default look, unlike the
    // dialog above, which builds under the dialog scheme.
    UScheme::setCurrent(nullptr);
    FTemplateNode* templateNode = description && templateName ? description->findTemplate(templateName) : nullptr;
    UView* view = templateNode ? buildView(templateNode, controller, nullptr) : nullptr;
    if (!view)
        return nullptr;
    const char* name = title && *title ? title : view->getName();
    auto* window = new UDocWindow(URect(0, 0, 100, 100), uint32_t(style), name ? name : "");
    placeInWindow(view, window, margin);
    window->setController(controller);
    window->moveOnScreen();
    window->show();
    return window;
}

namespace {

// Null means the process's builder. No reference is held, so whoever sets a builder must keep it
// alive and put the previous one back before releasing it.
UIWizard* gShellBuilder = nullptr;

} // namespace

UIWizard* UIWizard::getShellBuilder()
{
    return gShellBuilder ? gShellBuilder : getInstance();
}

UIWizard* UIWizard::setShellBuilder(UIWizard* wizard)
{
    // May be null, and should be handed back as it is: null returns the shell to the process's
    // builder.
    UIWizard* previous = gShellBuilder;
    gShellBuilder = wizard;
    return previous;
}

namespace {

// The shell's dialogs reach the process's builder through this.
class WizardTemplateBuilder : public UTemplateBuilder
{
public:
    // Installs itself on construction. The destructor takes it out only if it is still the one
    // installed, so a builder set later by others stays in place.
    WizardTemplateBuilder() { UTemplateBuilder::set(this); }
    ~WizardTemplateBuilder() override
    {
        if (UTemplateBuilder::get() == this)
            UTemplateBuilder::set(nullptr);
    }
    UView* buildTemplate(const char* templateName, IController* controller) override
    {
        return UIWizard::getShellBuilder()->createView(templateName, controller, nullptr);
    }
    bool getTemplateInfo(const char* templateName, UTemplateInfo& out) override
    {
        // Peeks, so that a mere question does not create an empty description. Unknown templates
        // answer false and leave the caller's structure untouched.
        UIDescription* d = UIWizard::getShellBuilder()->peekDescription();
        FTemplateNode* t = d && templateName ? d->findTemplate(templateName) : nullptr;
        if (!t)
            return false;
        out.buttons = t->buttons;
        out.style = t->style;
        out.title = t->title;
        out.help = t->help;
        out.sizeLimit = t->sizeLimit;
        return true;
    }
    const char* getNodeName(FViewNode* node) override { return node ? node->getName() : nullptr; }
    IWindowShape* getTemplateShape(const char* templateName) override
    {
        UIDescription* d = UIWizard::getShellBuilder()->peekDescription();
        FTemplateNode* t = d && templateName ? d->findTemplate(templateName) : nullptr;
        // buildView puts named and cut shapes on the node, so the answer can be null before the
        // template's first build and a shape after it.
        return t ? t->getWindowShape() : nullptr;
    }
    void loadDescriptionText(const char* text) override { UIWizard::getInstance()->loadDescriptionText(text); }
    // Builds from a text of its own with a separate builder, leaving the description in force
    // alone. On success that builder goes to the caller in keeper, with the reference to release
    // once the view is no longer needed; on failure it is released here and keeper stays null.
    UView* buildFromText(const char* text, const char* templateName, IController* controller,
                         CmObject*& keeper) override
    {
        keeper = nullptr;
        if (!text || !templateName)
            return nullptr;
        auto* wizard = new UIWizard;
        UView* view = nullptr;
        if (UIDescription* d = wizard->parseText(text, int32_t(std::strlen(text)), true)) {
            // Templates are resolved before the description comes into force and a view is built.
            // The builder keeps its own reference to it, so the one from parsing is dropped right
            // after.
            d->resolveTemplates();
            wizard->setDescription(d);
            d->release();
            view = wizard->createView(templateName, controller, nullptr);
        }
        if (view)
            keeper = wizard;
        else
            wizard->release();
        return view;
    }
};

// A static object, so its constructor installs the builder during program start without a call
// from elsewhere.
WizardTemplateBuilder wizardTemplateBuilder;

} // namespace

namespace {

// The columns dialog reads its nodes and runs its built-in text through here.
const char* wizardNodeName(FViewNode* node)
{
    return node ? node->getName() : nullptr;
}

URect wizardNodeRect(FViewNode* node)
{
    return node ? node->getRect() : URect();
}

// Uses a builder of its own for the time of one dialog, so the process's skin is not disturbed.
// The dialog is modal, which is why the builder can be released as soon as the call returns. The
// title falls back to the view's name, and -1 asks for the scheme's margin.
void wizardRunDescriptionDialog(const char* text, const char* templateName, IController* controller)
{
    auto* wizard = new UIWizard;
    if (UIDescription* d = wizard->parseText(text, text ? int32_t(std::strlen(text)) : 0, true)) {
        d->resolveTemplates();
        wizard->setDescription(d);
        d->release();
        wizard->runTemplateDialog(templateName, controller, 0, nullptr, -1);
    }
    wizard->release();
}

// The constant exists only for its initializer: the comma expression installs the three functions
// at program start and then yields true. Its value is read nowhere in this code, hence the
// attribute against the warning.
[[maybe_unused]] const bool wizardColumnsAccessInstalled =
    (UColumnsController::setDescriptionAccess(&wizardNodeName, &wizardNodeRect, &wizardRunDescriptionDialog), true);

} // namespace
