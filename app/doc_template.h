// The single-document template: what File New makes, in this order: the document, the main frame
// with its panes, and the views (the template makes the perspective view; the frame the others).
#pragma once

#include <memory>
#include <string>

class wxWindow;
class CMainFrame;
class CVelmorDoc;
class CVelmor3DView;

class CSingleDocTemplate {
public:
    using DocumentFactory = std::unique_ptr<CVelmorDoc> (*)();
    using FrameFactory = CMainFrame* (*)(std::unique_ptr<CVelmorDoc> document, CSingleDocTemplate& docTemplate);
    using ViewFactory = CVelmor3DView* (*)(wxWindow* parent);

    CSingleDocTemplate(int resourceId, std::string documentStrings, DocumentFactory document, FrameFactory frame,
                       ViewFactory view);

    // File New: a new document in a new main frame with all its panes and views, shown.
    CMainFrame* OpenDocumentFile();
    // The template's view, made in `parent`.
    CVelmor3DView* CreateView(wxWindow* parent) const;

    int ResourceId() const { return m_resourceId; }
    const std::string& DocumentStrings() const { return m_documentStrings; }

private:
    int m_resourceId;
    std::string m_documentStrings;
    DocumentFactory m_newDocument;
    FrameFactory m_newFrame;
    ViewFactory m_newView;
};
