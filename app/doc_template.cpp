/*
 * Holds three factory functions and runs them on request: OpenDocumentFile() makes a document and
 * hands it to a new frame, CreateView() makes the view.
 */
#include "app/doc_template.h"

#include "app/main_frame.h"
#include "app/velmor_doc.h"

#include <utility>

CSingleDocTemplate::CSingleDocTemplate(int resourceId, std::string documentStrings, DocumentFactory document,
                                       FrameFactory frame, ViewFactory view)
    : m_resourceId(resourceId),
      m_documentStrings(std::move(documentStrings)),
      m_newDocument(document),
      m_newFrame(frame),
      m_newView(view) {}

CMainFrame* CSingleDocTemplate::OpenDocumentFile() {
    // Ownership of the document passes to the frame factory; a null frame is returned without
    // being shown.
    CMainFrame* frame = m_newFrame(m_newDocument(), *this);
    if (frame) frame->Show();
    return frame;
}

CVelmor3DView* CSingleDocTemplate::CreateView(wxWindow* parent) const { return m_newView(parent); }
