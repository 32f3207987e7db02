// The engine's model interfaces: "ILTModel.Server", and the client's
// "ILTModelClient.Default". The operations grow with the code that calls them.
#pragma once

#include "ltbasedefs.h"

class ILTModel : public IBase {
protected:
    ~ILTModel() = default;
};

class ILTModelClient : public ILTModel {
public:
    // The model's texture at the index, with a reference the caller
    // releases (ILTTexInterface::ReleaseTexture).
    virtual LTRESULT GetModelTexture(HOBJECT object, uint32_t index, HTEXTURE* texture) = 0;
    // Puts the texture on the model at the index.
    virtual LTRESULT GetModelResource(HOBJECT object, uint32_t index, HTEXTURE texture) = 0;

protected:
    ~ILTModelClient() = default;
};
