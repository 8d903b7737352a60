"""URLs of the chart service (plotvane-server): a chart document as GET /chart's d=, and URLs signed
for a server started with --signing-keys, which draws no other."""

import base64
import hashlib
import hmac
import json
import re
import zlib
from datetime import datetime
from typing import Any, Mapping, Union
from urllib.parse import urlsplit

_KEY_ID = re.compile(r"[A-Za-z0-9._-]+")


def d_parameter(document: Mapping[str, Any]) -> str:
    """GET /chart?d=: Base64url of the raw-deflate bytes of the document's JSON."""
    z = zlib.compressobj(9, zlib.DEFLATED, -15)
    raw = z.compress(json.dumps(document, ensure_ascii=False, separators=(",", ":")).encode()) + z.flush()
    return base64.urlsafe_b64encode(raw).decode().rstrip("=")


def _key_bytes(key: Union[bytes, str]) -> bytes:
    """A key's bytes; text is its Base64 as the server's keys file has it (either alphabet)."""
    if isinstance(key, bytes):
        return key
    text = key.strip().rstrip("=").replace("-", "+").replace("_", "/")
    return base64.b64decode(text + "=" * (-len(text) % 4), validate=True)


def sign_url(url: str, document: Union[Mapping[str, Any], str, None], *, key_id: str, key: Union[bytes, str],
             expires: Union[int, datetime]) -> str:
    """url ("https://charts.example/chart", "/chart", or either with a query of its own) with the
    document as d= (a dict; a str is taken as a ready d=; None adds none), then kid=key_id, exp= and,
    last, sig=: unpadded Base64url of the HMAC-SHA256 under key of the path and query up to "&sig=".
    key: the key's bytes, or its Base64 as in the keys file. expires: Unix seconds, or a datetime.
    The path must be the one the server sees (a proxy in front must not rewrite it)."""
    if not _KEY_ID.fullmatch(key_id):
        raise ValueError(f"a key id is letters, digits, '.', '_' and '-': {key_id!r}")
    parts = urlsplit(url)
    params = [parts.query] if parts.query else []
    if document is not None:
        params.append("d=" + (document if isinstance(document, str) else d_parameter(document)))
    seconds = int(expires.timestamp()) if isinstance(expires, datetime) else int(expires)
    params += [f"kid={key_id}", f"exp={seconds}"]
    target = (parts.path or "/") + "?" + "&".join(params)
    mac = hmac.new(_key_bytes(key), target.encode(), hashlib.sha256).digest()
    origin = f"{parts.scheme}://{parts.netloc}" if parts.netloc else ""
    return origin + target + "&sig=" + base64.urlsafe_b64encode(mac).decode().rstrip("=")
