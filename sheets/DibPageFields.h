// Fields of the image adjustment pages over a picture part's picture style.
#pragma once

#include "CTxPropertyPage.h"

#include "graphics/PictureStyle.h"
#include "model/CTxImageParts.h"

#include <functional>

namespace dibpage {

// The picture style of a picture part, null for any other part.
inline PictureStyle* StyleOf(CTxParts* part)
{
    auto* image = dynamic_cast<CTxImageParts*>(part);
    return image ? &image->GetPictureStyle() : nullptr;
}

// A field reading and writing one member of the picture style through a getter and a setter.
inline CTxPropertyPage::Field StyleField(std::function<QVariant(const PictureStyle&)> get,
                                         std::function<void(PictureStyle&, const QVariant&)> set,
                                         std::function<void(const QVariant&)> show,
                                         std::function<QVariant()> take, QVariant defaultValue)
{
    return {[get](CTxParts* p) -> QVariant {
                PictureStyle* s = StyleOf(p);
                return s ? get(*s) : QVariant();
            },
            [set](CTxParts* p, const QVariant& v) {
                if (PictureStyle* s = StyleOf(p))
                    set(*s, v);
            },
            std::move(show), std::move(take), std::move(defaultValue)};
}

} // namespace dibpage
