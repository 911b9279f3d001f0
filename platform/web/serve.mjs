// A small static server for the built page, on 127.0.0.1 only.
//   node serve.mjs DIR [PORT]      PORT 0 (the default) takes a free one
// Prints "Barrowdeep: http://127.0.0.1:PORT/" once listening. Serves only plain files inside
// DIR (no listings, no hidden files), to GET and HEAD, with an ETag and a Last-Modified date:
// the browser asks again each time (no-cache) and a file it already has is answered with 304
// Not Modified, without its bytes. Used by scripts/serve-web.sh and the browser tests.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { resolve, sep, extname } from 'node:path';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.mjs': 'text/javascript; charset=utf-8',
  '.json': 'application/json', '.wasm': 'application/wasm', '.wav': 'audio/wav', '.dat': 'application/octet-stream',
  '.webmanifest': 'application/manifest+json', '.png': 'image/png', '.txt': 'text/plain; charset=utf-8',
};

// Starts serving `dir`; `fail(name)` may name files to answer with 404 (for tests).
export function serve(dir, port = 0, fail = () => false) {
  const root = resolve(dir);
  const server = createServer(async (req, res) => {
    let name;
    try {
      name = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
    } catch {
      res.writeHead(400).end();
      return;
    }
    if (name.endsWith('/')) name += 'index.html';
    const path = resolve(root, '.' + name);
    const inside = path.startsWith(root + sep) && !name.split('/').some((p) => p.startsWith('.'));
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      res.writeHead(405, { 'Content-Type': 'text/plain', Allow: 'GET, HEAD' }).end('not allowed');
      return;
    }
    if (!inside || fail(name.slice(1))) {
      res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
      return;
    }
    try {
      const info = await stat(path);
      if (!info.isFile()) throw new Error('not a file');
      // The validators: size and modification time, as static servers commonly make them.
      const etag = `"${info.size.toString(16)}-${Math.floor(info.mtimeMs).toString(16)}"`;
      const headers = {
        'Content-Type': TYPES[extname(path)] || 'application/octet-stream',
        'Cache-Control': 'no-cache',
        ETag: etag,
        'Last-Modified': new Date(Math.floor(info.mtimeMs / 1000) * 1000).toUTCString(),
      };
      const since = req.headers['if-modified-since'];
      const fresh = req.headers['if-none-match'] !== undefined
        ? req.headers['if-none-match'].split(',').some((t) => t.trim() === etag || t.trim() === 'W/' + etag)
        : since !== undefined && Date.parse(since) >= Math.floor(info.mtimeMs / 1000) * 1000;
      if (fresh) {
        res.writeHead(304, headers).end();
        return;
      }
      headers['Content-Length'] = info.size;
      if (req.method === 'HEAD') {
        res.writeHead(200, headers).end();
        return;
      }
      const body = await readFile(path);
      res.writeHead(200, headers);
      res.end(body);
    } catch {
      res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
    }
  });
  return new Promise((done, failed) => {
    server.once('error', failed);
    server.listen(port, '127.0.0.1', () => done(server));
  });
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [dir = '.', port = '0'] = process.argv.slice(2);
  const server = await serve(dir, Number(port));
  console.log(`Barrowdeep: http://127.0.0.1:${server.address().port}/`);
}
