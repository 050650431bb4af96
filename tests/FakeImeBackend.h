// A scripted input-method back end for tests: one input context per window that has one.
#pragma once

#include "platform/CImeHelper.h"

#include <map>

class QWidget;

// One input context per window; windows without a context are "not built yet".
class FakeIme : public IImeBackend {
public:
    struct State {
        int open = 0;
        DWORD conversion = 0;
        DWORD sentence = 0;
    };
    std::map<QWidget*, State> contexts;
    int setConversionCalls = 0;
    int outstanding = 0; // contexts not released
    bool failSet = false;

    void* GetContext(QWidget* window) override
    {
        auto it = contexts.find(window);
        if (it == contexts.end())
            return nullptr;
        ++outstanding;
        return &it->second;
    }
    void ReleaseContext(QWidget*, void*) override { --outstanding; }
    int GetOpenStatus(void* c) override { return static_cast<State*>(c)->open; }
    bool SetOpenStatus(void* c, int open) override
    {
        static_cast<State*>(c)->open = open;
        return true;
    }
    bool GetConversionStatus(void* c, DWORD& conversion, DWORD& sentence) override
    {
        conversion = static_cast<State*>(c)->conversion;
        sentence = static_cast<State*>(c)->sentence;
        return true;
    }
    bool SetConversionStatus(void* c, DWORD conversion, DWORD sentence) override
    {
        ++setConversionCalls;
        if (failSet)
            return false;
        static_cast<State*>(c)->conversion = conversion;
        static_cast<State*>(c)->sentence = sentence;
        return true;
    }
};
