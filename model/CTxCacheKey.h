// Base of the key records that a part's render cache keeps beside its cached rendering.
#pragma once

class CTxCacheKey {
public:
    virtual ~CTxCacheKey() = default;
};
