#pragma once
// The one object of a platform concern in use: the system's own, unless a test installed a
// replacement. Every interface in this folder hands its object out through one of these.

template <class TInterface, class TSystem>
class TInstalled {
public:
    TInterface &Get()
    {
        // Made on first use, so a test that installs its own never touches the system's.
        static TSystem system;
        return m_installed ? *m_installed : system;
    }
    // Not owned; nullptr restores the system's object.
    void Install(TInterface *replacement) { m_installed = replacement; }

private:
    TInterface *m_installed = nullptr;
};
