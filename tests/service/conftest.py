import pytest

from service import Server


@pytest.fixture(scope="session")
def server():
    """One server with the default limits for every test that needs nothing else."""
    s = Server()
    yield s
    assert s.stop() == 0, s.error_output()
