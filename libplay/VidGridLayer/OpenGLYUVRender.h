#pragma once

// Draws one planar YUV 4:2:0 picture over the whole viewport: three
// single-channel textures (Y, U, V) turned into RGB by a fragment shader.
// Every call needs the owning layer's GL context to be current (main thread).

#include <QOpenGLFunctions>
#include <QString>

#include <cstdint>

class OpenGLYUVRender : protected QOpenGLFunctions {
public:
    // Builds the shader program in the current context; with `programOwner`, a
    // renderer of the same context, draws with that one's program instead (many
    // pictures on one surface share one program, which stays its owner's).
    explicit OpenGLYUVRender(const OpenGLYUVRender* programOwner = nullptr);
    // Releases textures and the program it owns; the same context must be current.
    ~OpenGLYUVRender();
    OpenGLYUVRender(const OpenGLYUVRender&) = delete;
    OpenGLYUVRender& operator=(const OpenGLYUVRender&) = delete;

    GLuint buildProgram();
    // Makes the three textures for a w x h picture when none exist.
    void initTextureWithWidth(int width, int height);
    void destroyTexture();
    // Uploads a picture laid out as Y (pitch x height), then U and V (pitch/2
    // per row, half the height), back to back.
    void updateTexturePixels(const void* pixels, int pitch, int width, int height);
    // Uploads a picture given as its three planes (Y, U, V), each with its own pitch in bytes.
    void updateTexturePlanes(const uint8_t* const planes[3], const int pitches[3], int width, int height);
    void renderClear();
    void renderWithDstWidth(int width, int height);
    // Draws the picture into the viewport (x, y, width, height) of the current
    // framebuffer, in GL's pixel coordinates (origin at the bottom left).
    void renderInViewport(int x, int y, int width, int height);

    static QString errMsg(GLenum code);

    GLuint program() const { return m_program; }
    GLuint textureY() const { return m_textureY; }
    int textureW() const { return m_textureW; }
    int textureH() const { return m_textureH; }
    // How many times the textures were made (for checks of reuse).
    int textureGenerations() const { return m_textureGenerations; }

private:
    GLuint m_program = 0;
    bool m_ownsProgram = true;
    GLuint m_textureY = 0;
    GLuint m_textureU = 0;
    GLuint m_textureV = 0;
    int m_textureW = 0;
    int m_textureH = 0;
    int m_textureGenerations = 0;
};
