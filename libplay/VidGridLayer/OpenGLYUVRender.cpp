/*
 * Draws planar YUV 4:2:0 pictures with one 8-bit texture per plane and a shader that converts to
 * RGB. The caller creates textures for a picture size, uploads pixels into them and then draws; an
 * upload of another size is ignored until the textures are destroyed and made again. Planes Y, U
 * and V use texture units 0, 1 and 2 in the shader setup, the upload and the drawing, so the three
 * must change together. Every step except errMsg needs a current GL context.
 */
#include "libplay/VidGridLayer/OpenGLYUVRender.h"

#include <QOpenGLContext>

namespace {

constexpr GLuint kVertexAttribute = 0;
constexpr GLuint kTextureAttribute = 1;

const char* const kVertexShader = R"(
attribute vec4 vertexIn;
attribute vec2 textureIn;
varying vec2 textureOut;
void main(void)
{
    gl_Position = vertexIn;
    textureOut = textureIn;
}
)";

// The luminance is used as it stands: no 16/255 offset, no range expansion.
const char* const kFragmentShader = R"(
#ifdef GL_ES
precision mediump float;
#endif
varying vec2 textureOut;
uniform sampler2D tex_y;
uniform sampler2D tex_u;
uniform sampler2D tex_v;
void main(void)
{
    float y = texture2D(tex_y, textureOut).r;
    float u = texture2D(tex_u, textureOut).r - 0.5;
    float v = texture2D(tex_v, textureOut).r - 0.5;
    gl_FragColor = vec4(y + 1.13983 * v, y - 0.39465 * u - 0.58060 * v, y + 2.03211 * u, 1.0);
}
)";

// One triangle strip over the viewport; the picture's first row at the top.
const GLfloat kVertices[] = { -1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f };
// Pairs match those of kVertices: the bottom left corner (-1, -1) takes (0, 1), because the first
// uploaded row lies at texture coordinate 0.
const GLfloat kTextureCoords[] = { 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f };

// Rounds up so that an odd last column or row keeps its chroma sample: 5 gives 3.
int half(int v) { return (v + 1) / 2; }

} // namespace

// Given a programOwner, this object borrows its program and never deletes it, so the owner must
// outlive the drawing done here, and both must use contexts that share objects.
OpenGLYUVRender::OpenGLYUVRender(const OpenGLYUVRender* programOwner)
{
    initializeOpenGLFunctions();
    if (programOwner) {
        m_program = programOwner->m_program;
        m_ownsProgram = false;
    } else {
        m_program = buildProgram();
    }
}

OpenGLYUVRender::~OpenGLYUVRender()
{
    // GL deletes act on the current context, so without one nothing is released here; the owner
    // has to make its context current before destroying the renderer.
    if (!QOpenGLContext::currentContext())
        return;
    destroyTexture();
    if (m_program && m_ownsProgram)
        glDeleteProgram(m_program);
}

GLuint OpenGLYUVRender::buildProgram()
{
    auto compile = [this](GLenum type, const char* source) {
        const GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        GLint ok = 0;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        if (!ok)
            qWarning("OpenGLYUVRender: shader does not compile");
        return shader;
    };
    const GLuint vertex = compile(GL_VERTEX_SHADER, kVertexShader);
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    // Locations are fixed at link time, so binding has to come before glLinkProgram.
    glBindAttribLocation(program, kVertexAttribute, "vertexIn");
    glBindAttribLocation(program, kTextureAttribute, "textureIn");
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked)
        qWarning("OpenGLYUVRender: shader program does not link");
    // Shaders still attached are only marked for deletion; they go when the program does.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    // glUniform1i writes to the program in use, so it must be bound while the samplers get their
    // unit numbers.
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "tex_y"), 0);
    glUniform1i(glGetUniformLocation(program, "tex_u"), 1);
    glUniform1i(glGetUniformLocation(program, "tex_v"), 2);
    glUseProgram(0);
    return program;
}

void OpenGLYUVRender::initTextureWithWidth(int width, int height)
{
    // Existing textures are kept whatever size is asked for; a resize needs destroyTexture first.
    if (m_textureY || width <= 0 || height <= 0)
        return;
    m_textureW = width;
    m_textureH = height;
    GLuint names[3];
    glGenTextures(3, names);
    m_textureY = names[0];
    m_textureU = names[1];
    m_textureV = names[2];
    const struct {
        GLuint name;
        int w, h;
    } planes[] = { { m_textureY, width, height }, { m_textureU, half(width), half(height) },
        { m_textureV, half(width), half(height) } };
    for (const auto& p : planes) {
        glBindTexture(GL_TEXTURE_2D, p.name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // The default minifying filter expects mipmaps; with only level 0 present the texture
        // would be incomplete and not sample properly.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Only reserves storage, whose contents are undefined until the first upload. The single
        // channel is red, which is why the shader reads .r.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, p.w, p.h, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    ++m_textureGenerations;
}

void OpenGLYUVRender::destroyTexture()
{
    if (!m_textureY)
        return;
    m_textureW = 0;
    m_textureH = 0;
    const GLuint names[3] = { m_textureY, m_textureU, m_textureV };
    glDeleteTextures(3, names);
    m_textureY = m_textureU = m_textureV = 0;
}

void OpenGLYUVRender::updateTexturePixels(const void* pixels, int pitch, int width, int height)
{
    if (!pixels || pitch < width)
        return;
    const auto* y = static_cast<const uint8_t*>(pixels);
    // The planes follow one another. For pitch 1920 and height 1080, U starts at 2073600; with
    // chroma pitch 960 and 540 rows it takes 518400 bytes, so V starts at 2592000.
    const int chromaPitch = half(pitch);
    const uint8_t* u = y + static_cast<ptrdiff_t>(pitch) * height;
    const uint8_t* v = u + static_cast<ptrdiff_t>(chromaPitch) * half(height);
    const uint8_t* const planes[3] = { y, u, v };
    const int pitches[3] = { pitch, chromaPitch, chromaPitch };
    updateTexturePlanes(planes, pitches, width, height);
}

void OpenGLYUVRender::updateTexturePlanes(
    const uint8_t* const planes[3], const int pitches[3], int width, int height)
{
    if (!planes || !pitches || !m_textureY || width != m_textureW || height != m_textureH)
        return;
    const int sizes[3][2]
        = { { width, height }, { half(width), half(height) }, { half(width), half(height) } };
    // All planes are checked before the first upload, so a bad one leaves the old picture whole
    // instead of mixing two.
    for (int i = 0; i < 3; ++i)
        if (!planes[i] || pitches[i] < sizes[i][0])
            return;
    const GLuint textures[3] = { m_textureY, m_textureU, m_textureV };
    // With the default alignment of 4, a chroma pitch of 481 would be stepped as 484 and the rows
    // would slant.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int i = 0; i < 3; ++i) {
        // The rows are read in place through the row length: no repacking.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, pitches[i]);
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
        glBindTexture(GL_TEXTURE_2D, textures[i]);
        glTexSubImage2D(
            GL_TEXTURE_2D, 0, 0, 0, sizes[i][0], sizes[i][1], GL_RED, GL_UNSIGNED_BYTE, planes[i]);
    }
    // Pixel store settings belong to the context, so the defaults go back for other code that
    // uploads through it.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glActiveTexture(GL_TEXTURE0);
}

void OpenGLYUVRender::renderClear()
{
    // glClear is not limited by the viewport, so it must come before any renderInViewport call
    // whose picture is to stay.
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

void OpenGLYUVRender::renderWithDstWidth(int width, int height) { renderInViewport(0, 0, width, height); }

void OpenGLYUVRender::renderInViewport(int x, int y, int width, int height)
{
    if (!m_program || !m_textureY || width <= 0 || height <= 0)
        return;
    glViewport(x, y, width, height);
    glUseProgram(m_program);
    const GLuint textures[3] = { m_textureY, m_textureU, m_textureV };
    for (int i = 0; i < 3; ++i) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
        glBindTexture(GL_TEXTURE_2D, textures[i]);
    }
    // With a buffer bound, the pointers below would be taken as offsets into it instead of
    // addresses of the arrays.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(kVertexAttribute, 2, GL_FLOAT, GL_FALSE, 0, kVertices);
    glEnableVertexAttribArray(kVertexAttribute);
    glVertexAttribPointer(kTextureAttribute, 2, GL_FLOAT, GL_FALSE, 0, kTextureCoords);
    glEnableVertexAttribArray(kTextureAttribute);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableVertexAttribArray(kVertexAttribute);
    glDisableVertexAttribArray(kTextureAttribute);
    // Counts down so that unit 0 is left active.
    for (int i = 2; i >= 0; --i) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glUseProgram(0);
}

QString OpenGLYUVRender::errMsg(GLenum code)
{
    // The cases are the GL error codes in decimal: 1280 is 0x0500. Codes not listed, such as 1286
    // for an invalid framebuffer operation, reach the default.
    switch (code) {
    case 0:
        return QStringLiteral("GL_NO_ERROR");
    case 1280:
        return QStringLiteral("GL_INVALID_ENUM");
    case 1281:
        return QStringLiteral("GL_INVALID_VALUE");
    case 1282:
        return QStringLiteral("GL_INVALID_OPERATION");
    case 1283:
        return QStringLiteral("GL_STACK_OVERFLOW");
    case 1284:
        return QStringLiteral("GL_STACK_UNDERFLOW");
    case 1285:
        return QStringLiteral("GL_OUT_OF_MEMORY");
    default:
        return QStringLiteral("GL_UNKNOW_ERROR");
    }
}
